// Menus and lists, on the ncurses menu library.
//
// FramedMenu: the system's full-screen menus (a window centred on the
// screen with heading lines, a bar of character 223 across its top and a rule
// of character 196 below the headings, a marker before the highlighted item,
// hot first letters or function-key labels; Esc moves the highlight to the
// last item). With two columns and a title it is also the help's topic list.
//
// ChoiceList: small lists (vertical or one line) that show "_" as a blank
// and wrap at both ends.
//
// PickList: long lists of names in a window with type-ahead search.
#pragma once

#include <string>
#include <vector>

#include "screen/attr.h"

namespace norva {

class Screen;

struct MenuColours {
  Attr heading{kWhite, kRed};
  Attr body{kLightGrey, kRed};
  Attr highlight{kWhite, kBlue};
  Attr marker{kCyan, kBlue};
  Attr frame{kCyan, kRed};
  Attr hot{kWhite, kRed};  // first letters / function-key labels
};

struct FramedMenu {
  enum class Hot { kNone, kFirstLetter, kFunctionKeys };

  std::vector<std::string> headings;  // lines under the bar, centred
  std::vector<std::string> items;
  int columns = 1;
  // Rows of items per page (0: all items in one page).
  int rowsPerPage = 0;
  Hot hot = Hot::kFirstLetter;
  int indent = 5;                 // columns from the window's left edge to item text
  unsigned char markerChar = 16;  // 0: no marker
  int itemWidth = 0;              // 0: the longest item
  int start = 1;                  // item highlighted first (1-based)
  bool escToLast = true;          // Esc highlights the last item
  bool escReturns = false;        // Esc returns 0 instead
  bool ruleBelow = false;         // a rule of character 196 on the window's last row
  // 0 = centred; otherwise the window's top-left corner.
  int col = 0;
  int row = 0;
  MenuColours colours;
};

// Runs the menu until an item is chosen (Enter, the left button, a hot
// letter or function key). Returns the item number, 1-based, or 0 when Esc
// returned (escReturns).
int RunFramedMenu(Screen& screen, const FramedMenu& menu);

struct ChoiceList {
  std::vector<std::string> items;  // "_" shows as a blank
  int col = 1;                     // position of the first item
  int row = 1;
  bool vertical = true;
  int gap = 1;  // blanks between the items of a one-line list
  int start = 1;
  bool escCancels = true;  // Esc returns 0; when false Esc is ignored
  Attr normal{kLightGrey, kBlack};
  Attr highlight{kBlack, kLightGrey};
};
// A vertical list gives every item the longest item's width; a one-line
// list gives each item its own width, gap blanks apart.
// Up/Left/Shift-Tab previous, Down/Right/Tab/Space next, wrapping; Enter
// chooses. Returns the item number (1-based) or 0 on Esc.
int RunChoiceList(Screen& screen, const ChoiceList& list);

// Builds the items of a choice-list text such as "^MNT NM_ VF+": a leading
// "^" (vertical) is dropped, blanks separate the items.
std::vector<std::string> SplitChoiceText(const std::string& text, bool* vertical);

struct PickList {
  const std::vector<std::string>* names = nullptr;  // not copied
  int col = 1;                                      // the frame's left column
  int row = 1;                                      // the frame's top row
  int width = 23;                                   // item width
  int visible = 10;                                 // rows of items shown
  int start = 1;                                    // entry highlighted first
  bool escAllowed = true;
  Attr normal{kLightGrey, kBlue};
  Attr highlight{kBlue, kLightGrey};
  Attr frame{kWhite, kBlue};
};
struct PickResult {
  int index = 0;   // 1-based entry highlighted when the list ended
  int endKey = 0;  // key::kEnter or key::kEsc
};
// The list is framed (style 1) from (col,row); the items lie inside the
// frame, one column right and one row down.
// Up/Down, PgUp/PgDn, Home/End move; typing moves to the first entry that
// begins with the letters typed so far (case ignored); Backspace takes one
// back; Enter chooses. The list's window closes before it returns.
PickResult RunPickList(Screen& screen, const PickList& list);

// Index (0-based) of the first name beginning with prefix, case ignored, or -1.
int FindPrefix(const std::vector<std::string>& names, const std::string& prefix);

}  // namespace norva
