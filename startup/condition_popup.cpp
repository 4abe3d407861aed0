// The grade pop-up of the issue entry form, the edit routine and the bulk
// update.
#include "help/help.h"
#include "screen/menu.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "startup/condition_grades.h"
#include "startup/looks.h"

namespace norva {

namespace {

// The codes must stay in grade order, since the position chosen is returned as the grade.
constexpr char kGradeMenuText[] = "^MNT NM_ VF+ VF_ FN+ FN_ VG+ VG_ GD+ GD_ FA+ FA_ PR_ CL_";
constexpr int kSingleFrameWithShadow = 6;

}  // namespace

int PickCondition(Screen& screen, Help& help, int grade, int column, int row) {
  HelpTopicScope topic(help, kConditionHelpTopic);
  const Attr colours = kStartupLooks.For(screen).pickBox;
  // Sixteen rows and five columns: fourteen three-letter codes plus the frame on each side.
  Window window(screen, column, row, column + 4, row + 15, kSingleFrameWithShadow, colours);
  ChoiceList menu;
  bool vertical = true;
  menu.items = SplitChoiceText(kGradeMenuText, &vertical);
  menu.vertical = vertical;
  menu.col = column + 1;
  menu.row = row + 1;
  menu.start = IsValidGrade(grade) ? grade : kFirstGrade;
  menu.escCancels = false;
  menu.normal = colours;
  // 0 is no valid grade, so the list runs at least once, and again after a result outside 1 to 14.
  int chosen = 0;
  while (!IsValidGrade(chosen)) chosen = RunChoiceList(screen, menu);
  return chosen;
}

}  // namespace norva
