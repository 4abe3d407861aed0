/*
 * Draws and runs the main menu in passes. MainMenu repeats MenuPass until it returns true; a pass
 * repaints the desktop, warns when memory is low, lets the user choose and calls the chosen
 * function with the shared DbProgram. Each pass paints over what the last function left on the
 * screen. Only the quit item can end the loop, and ConfirmQuit decides whether it does.
 */
#include "dbprog/main_menu.h"

#include <optional>

#include "dbprog/add_issues.h"
#include "dbprog/dialog_look.h"
#include "dbprog/edit_routine.h"
#include "dbprog/maintenance.h"
#include "dbprog/reports.h"
#include "dbprog/statistics.h"
#include "help/help.h"
#include "screen/form.h"
#include "screen/help_key_line.h"
#include "screen/menu.h"
#include "screen/menu_look.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace norva {
namespace {

// The values are the 1-based positions of the texts in BuildMenu, so both lists must keep the same
// order. MenuPass also tests the range from kRespellTitle to kReportMenu, which a new item in
// between would join.
enum MenuItem {
  kAddIssues = 1,
  kEditIssues,
  kRespellTitle,
  kUpdateDescription,
  kStatistics,
  kChangePassword,
  kPrinterOptions,
  kReportMenu,
  kQuit,
};

FramedMenu BuildMenu(const Screen& screen) {
  FramedMenu menu;
  menu.headings = {"NORVA INVENTORY SYSTEM", "MAIN MENU"};
  menu.items = {"  Add new issues",           "  Edit issue information", "  Respell title name",
                "  Update title description", "  Data base statistics",   "  Change password",
                "  Printer/Options setup",    "  Go to Report Menu",      "  Quit program"};
  menu.columns = 1;
  menu.hot = FramedMenu::Hot::kFirstLetter;
  menu.markerChar = 16;
  menu.start = 1;
  menu.escToLast = true;
  menu.escReturns = false;
  menu.colours = SystemMenuColours(screen);
  return menu;
}

void PaintDesktop(Screen& screen) {
  screen.Fill(1, 1, Screen::Cols(), screen.Rows(), 176, Attr(kWhite, kBlue));
}

bool ConfirmQuit(DbProgram& prog) {
  if (prog.noConfirmMode == 'Y') return true;
  HelpTopicScope topic(prog.help, kTopicQuit);
  Window window(prog.screen, 17, 12, 63, 14, 9, Attr(kYellow, kRed));
  bool yes =
      AskYesNo(prog.screen, 25, 13, "Are you sure you want to quit? ", Attr(kYellow, kRed), false);
  window.Close();
  return yes;
}

// One pass: draw, choose, act. True when the user has quit. startRows: the
// text rows the menu opened with, to which it returns after the description
// function (which may change the mode).
bool MenuPass(DbProgram& prog, int startRows) {
  Screen& screen = prog.screen;
  FramedMenu menu = BuildMenu(screen);
  // Keys still waiting from the previous function must not choose an item in the new menu.
  screen.FlushTypeAhead();
  PaintDesktop(screen);
  // freeMemory is tested before the call because calling an empty std::function throws. The check
  // runs in each pass, so the warning comes back as long as memory stays low.
  if (!prog.TestSwitch() && prog.freeMemory && prog.freeMemory() < kLowMemoryBytes) {
    screen.WarningBeep();
    prog.help.ShowTopic(kTopicLowMemory);
  }
  const int bannerRow = 25;
  screen.Fill(1, bannerRow, Screen::Cols(), bannerRow, ' ', Attr(kBlack, kBlack));
  screen.WriteCentred(bannerRow, kBannerLine, Attr(kWhite, kBlack));
  WriteHelpKeyLine(screen);
  screen.SetCursorShape(CursorShape::kHidden);
  HelpTopicScope menuTopic(prog.help, kTopicMainMenu);
  int item = RunFramedMenu(screen, menu);
  // Until they set their own, these functions run without a topic.
  std::optional<HelpTopicScope> noTopic;
  // The optional lets the scope outlive this if and last to the end of the pass. Items 3 to 8 get
  // it; 1, 2 and 9 stay under the main menu's topic.
  if (item >= kRespellTitle && item <= kReportMenu) noTopic.emplace(prog.help, kTopicNone);

  // Read afresh in each pass, so issues added in an earlier one count. With no copies, items 2 to
  // 4 do nothing and the menu is drawn again.
  const bool hasCopies = prog.totals().copies != 0;
  switch (item) {
    case kAddIssues:
      AddNewIssues(prog);
      break;
    case kEditIssues:
      if (hasCopies) EditRoutine(prog);
      break;
    case kRespellTitle:
      if (hasCopies) RespellTitleName(prog);
      break;
    case kUpdateDescription:
      if (hasCopies) {
        UpdateTitleDescription(prog);
        // The description function may change the text mode and cursor.
        if (screen.Rows() != startRows) screen.SetRows(startRows);
        screen.SetCursorShape(CursorShape::kNormal);
      }
      break;
    case kStatistics:
      ShowStatistics(prog);
      break;
    case kChangePassword:
      ChangePassword(prog);
      break;
    case kPrinterOptions:
      PrinterOptionsSetup(prog);
      break;
    case kReportMenu:
      ReportMenu(prog);
      break;
    case kQuit:
      return ConfirmQuit(prog);
    default:
      break;
  }
  return false;
}

}  // namespace

void MainMenu(DbProgram& prog) {
  // Taken once, before the loop: read inside a pass, it could pick up a changed mode as the one to
  // return to.
  const int startRows = prog.screen.Rows();
  while (!MenuPass(prog, startRows)) {
  }
  PaintDesktop(prog.screen);
}

}  // namespace norva
