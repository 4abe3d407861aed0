/*
 * Runs menus and lists on the curses menu library, plus a one-line list painted without it. A
 * runner opens a Window, builds a MenuOf inside the curses window found at its corner, then reads
 * keys until one ends the loop. Item numbers are 1-based for callers and 0-based towards the
 * library. Locals are destroyed in reverse order, so the menu is released before the Window it is
 * drawn in.
 */
#include "screen/menu.h"

#include <menu.h>

#include <algorithm>
#include <cctype>

#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/screen_impl.h"
#include "screen/window.h"

namespace norva {
namespace {

// Makes the text exactly width bytes long. Cutting first keeps the unsigned width - s.size() from
// wrapping round.
std::string Pad(std::string s, size_t width) {
  if (s.size() > width) s.resize(width);
  s.append(width - s.size(), ' ');
  return s;
}

// A menu of the menu library over a list of texts, freed on leaving scope.
class MenuOf {
 public:
  MenuOf(Screen& s, const std::vector<std::string>& texts, size_t width) {
    // new_item keeps the pointer it is given, so names_ must be complete before the first c_str():
    // a later reallocation would leave items pointing at moved text.
    names_.reserve(texts.size());
    for (const std::string& t : texts) names_.push_back(ToTerminalText(s, Pad(t, width)));
    for (const std::string& n : names_) items_.push_back(new_item(n.c_str(), ""));
    // The library finds the end of the list by this null, and new_menu keeps the array itself, so
    // items_ must not change afterwards.
    items_.push_back(nullptr);
    menu_ = new_menu(items_.data());
    menu_opts_off(menu_, O_SHOWDESC | O_NONCYCLIC);  // lists wrap unless asked not to
  }
  // The order matters: a posted menu cannot be freed, an item still connected to a menu cannot be
  // freed either, and the subwindow goes last because the menu draws in it.
  ~MenuOf() {
    if (posted_) unpost_menu(menu_);
    free_menu(menu_);
    for (ITEM* i : items_) {
      if (i != nullptr) free_item(i);
    }
    if (sub_ != nullptr) delwin(sub_);
  }
  MenuOf(const MenuOf&) = delete;
  MenuOf& operator=(const MenuOf&) = delete;

  MENU* menu() { return menu_; }
  // Call before Post, as the library refuses new windows for a posted menu. y and x count from 0
  // within win.
  void Place(WINDOW* win, int rows, int cols, int y, int x) {
    sub_ = derwin(win, rows, cols, y, x);
    set_menu_win(menu_, win);
    set_menu_sub(menu_, sub_);
  }
  void Post() {
    post_menu(menu_);
    posted_ = true;
  }
  WINDOW* sub() { return sub_; }
  int Current() { return item_index(current_item(menu_)); }
  void SetCurrent(int i) {
    // items_ ends in a null entry, so three items give size 4 and the last index accepted is 2.
    if (i >= 0 && i + 1 < static_cast<int>(items_.size()))
      set_current_item(menu_, items_[static_cast<size_t>(i)]);
  }

 private:
  std::vector<std::string> names_;
  std::vector<ITEM*> items_;
  MENU* menu_ = nullptr;
  WINDOW* sub_ = nullptr;
  bool posted_ = false;
};

void SetColours(Screen& s, MENU* m, Attr normal, Attr highlight) {
  Screen::Impl& S = s.impl();
  set_menu_fore(m, S.CursesChtypeAttr(highlight));
  set_menu_back(m, S.CursesChtypeAttr(normal));
  set_menu_grey(m, S.CursesChtypeAttr(normal));
}

void Recolour(Screen& s, WINDOW* w, int y, int x, int n, Attr a) {
  short pair;
  attr_t at = s.impl().CursesAttr(a, &pair);
  mvwchgat(w, y, x, n, at, pair, nullptr);
}

int HotIndex(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  return i == std::string::npos ? -1 : static_cast<int>(i);
}

// The menu library's request for a key that moves the highlight, 0 for
// any other key: the one key map of the framed menus and the pick list. A
// grid moves in four directions; tabMoves: Tab and Shift+Tab step too.
int MoveRequest(int k, bool grid, bool tabMoves) {
  switch (k) {
    case key::kUp:
    case key::kMouseUp:
      return grid ? REQ_UP_ITEM : REQ_PREV_ITEM;
    case key::kDown:
    case key::kMouseDown:
      return grid ? REQ_DOWN_ITEM : REQ_NEXT_ITEM;
    case key::kLeft:
    case key::kMouseLeft:
      return grid ? REQ_LEFT_ITEM : 0;
    case key::kRight:
    case key::kMouseRight:
      return grid ? REQ_RIGHT_ITEM : 0;
    case key::kTab:
      return tabMoves ? REQ_NEXT_ITEM : 0;
    case key::kShiftTab:
      return tabMoves ? REQ_PREV_ITEM : 0;
    case key::kHome:
      return REQ_FIRST_ITEM;
    case key::kEnd:
      return REQ_LAST_ITEM;
    case key::kPgUp:
      return REQ_SCR_UPAGE;
    case key::kPgDn:
      return REQ_SCR_DPAGE;
    default:
      return 0;
  }
}

}  // namespace

int RunFramedMenu(Screen& screen, const FramedMenu& menu) {
  int count = static_cast<int>(menu.items.size());
  if (count == 0) return 0;
  bool fkeys = menu.hot == FramedMenu::Hot::kFunctionKeys;
  std::vector<std::string> shown;
  for (int i = 0; i < count; ++i) {
    // F1 is padded to three characters to line up with F10; decorate recolours the same three
    // cells.
    std::string label = fkeys ? Pad("F" + std::to_string(i + 1), 3) : "";
    shown.push_back(label + menu.items[static_cast<size_t>(i)]);
  }
  size_t iw = static_cast<size_t>(std::max(menu.itemWidth, 0));
  for (const std::string& t : shown) iw = std::max(iw, t.size());
  int cols = std::max(menu.columns, 1);
  // Rounds up: 7 items in 2 columns need (7 + 1) / 2 = 4 rows.
  int perPage = menu.rowsPerPage > 0 ? menu.rowsPerPage : (count + cols - 1) / cols;
  int markW = menu.markerChar != 0 ? 1 : 0;
  int cellW = markW + static_cast<int>(iw);
  // The library puts one blank column between item columns. With iw 10, a marker and 2 columns: 2
  // * 11 + 1 = 23.
  int itemsW = cols * cellW + (cols - 1);
  // indent runs to the item text, so the marker takes its last column: indent 5 gives subX 4.
  int subX = std::max(menu.indent - markW, 0);
  int width = subX + itemsW + 2;
  int heads = static_cast<int>(menu.headings.size());
  for (const std::string& h : menu.headings)
    width = std::max(width, static_cast<int>(h.size()) + 4);
  width = std::min(width, Screen::kCols);
  // Bar, headings, a rule if there are headings, items and a last row: 2 headings and 8 item rows
  // make 1 + 2 + 1 + 8 + 1 = 13.
  int height = 1 + heads + (heads > 0 ? 1 : 0) + perPage + 1;
  int col = menu.col > 0 ? menu.col : (Screen::kCols - width) / 2 + 1;
  int row = menu.row > 0 ? menu.row : (screen.Rows() - height) / 2 + 1;
  const MenuColours& mc = menu.colours;

  Window win(screen, col, row, col + width - 1, row + height - 1, 0, mc.body);
  screen.WriteRepeated(col, row, 223, width, mc.frame);
  for (int h = 0; h < heads; ++h) {
    screen.WriteCentredBetween(col, col + width - 1, row + 1 + h,
                               menu.headings[static_cast<size_t>(h)], mc.heading);
  }
  if (heads > 0) screen.WriteRepeated(col, row + 1 + heads, 196, width, mc.frame);
  if (menu.ruleBelow) screen.WriteRepeated(col, row + height - 1, 196, width, mc.frame);

  int ox, oy;
  // Must follow the opening of win, so that the topmost curses window at this corner is the one
  // just opened. ox and oy turn screen positions into positions inside host.
  WINDOW* host = screen.impl().TopAt(col - 1, row - 1, &ox, &oy);
  MenuOf m(screen, shown, iw);
  // The blank mark reserves the column where decorate draws the real marker.
  set_menu_mark(m.menu(), markW ? " " : "");
  set_menu_format(m.menu(), perPage, cols);
  SetColours(screen, m.menu(), mc.body, mc.highlight);
  // row is 1-based and oy 0-based, so row - oy is already the line below the bar.
  m.Place(host, perPage, itemsW, row - oy + heads + (heads > 0 ? 1 : 0), col - 1 - ox + subX);
  m.SetCurrent(std::clamp(menu.start, 1, count) - 1);
  m.Post();

  // Marker and hot letters are drawn over what the menu library drew.
  auto decorate = [&]() {
    // Items run row by row: with top 1 and 2 columns, r 2 and c 1 show item (1 + 2) * 2 + 1 = 7,
    // counted from 0.
    int top = top_row(m.menu());
    int cur = m.Current();
    for (int r = 0; r < perPage; ++r) {
      for (int c = 0; c < cols; ++c) {
        int idx = (top + r) * cols + c;
        if (idx >= count) continue;
        int x = c * (cellW + 1);
        if (markW) {
          // Items without the highlight get a blank, which wipes the marker from where it was
          // before.
          cchar_t cc = screen.impl().MakeCell(idx == cur ? menu.markerChar : ' ',
                                              idx == cur ? mc.marker : mc.body);
          mvwadd_wch(m.sub(), r, x, &cc);
        }
        // The highlighted item keeps its bar in one colour; a recoloured hot letter would break
        // it.
        if (idx == cur) continue;
        const std::string& t = shown[static_cast<size_t>(idx)];
        if (fkeys) {
          Recolour(screen, m.sub(), r, x + markW, 3, mc.hot);
        } else if (menu.hot == FramedMenu::Hot::kFirstLetter) {
          int h = HotIndex(t);
          if (h >= 0) Recolour(screen, m.sub(), r, x + markW + h, 1, mc.hot);
        }
      }
    }
  };
  CursorShapeKeeper cursor(screen, CursorShape::kHidden);
  int result = -1;
  while (result < 0) {
    // Repeated before each key because the library redraws items in plain colours when the
    // highlight moves or the page scrolls.
    decorate();
    int k = key::MouseAsKey(screen.ReadKey());
    if (k == key::kEnter) {
      result = m.Current() + 1;
    } else if (k == key::kEsc) {
      // escReturns wins over escToLast; with both false Esc does nothing.
      if (menu.escReturns) {
        result = 0;
      } else if (menu.escToLast) {
        menu_driver(m.menu(), REQ_LAST_ITEM);
      }
    } else if (int req = MoveRequest(k, cols > 1, true); req != 0) {
      menu_driver(m.menu(), req);
    } else if (fkeys && k >= key::kF1 && k <= key::kF10 && k - key::kF1 < count) {
      // A function key beyond the last item is ignored: with 3 items F4 gives 3 < 3, false.
      result = k - key::kF1 + 1;
    } else if (menu.hot == FramedMenu::Hot::kFirstLetter && key::IsChar(k) && k != ' ') {
      int up = std::toupper(key::CharByte(k));
      // A hot letter chooses at once, without Enter; where two items share a letter the first
      // wins.
      for (int i = 0; i < count && result < 0; ++i) {
        const std::string& t = shown[static_cast<size_t>(i)];
        int h = HotIndex(t);
        if (h >= 0 && std::toupper(static_cast<unsigned char>(t[static_cast<size_t>(h)])) == up) {
          result = i + 1;
        }
      }
    }
  }
  return result;
}

// "^MNT NM_ VF+" gives MNT, NM_ and VF+ with vertical set. Underscores stay, as RunChoiceList
// turns them into blanks. vertical may be null.
std::vector<std::string> SplitChoiceText(const std::string& text, bool* vertical) {
  std::string t = text;
  bool v = !t.empty() && t[0] == '^';
  if (v) t.erase(0, 1);
  if (vertical) *vertical = v;
  std::vector<std::string> out;
  size_t i = 0;
  while (i < t.size()) {
    size_t j = t.find(' ', i);
    if (j == std::string::npos) j = t.size();
    if (j > i) out.push_back(t.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

namespace {

// The choice list's key: -1 previous, +1 next, 0 for Enter/Esc/others.
int ChoiceStep(int k) {
  switch (k) {
    case key::kUp:
    case key::kLeft:
    case key::kShiftTab:
    case key::kMouseUp:
    case key::kMouseLeft:
      return -1;
    case key::kDown:
    case key::kRight:
    case key::kTab:
    case key::kSpace:
    case key::kMouseDown:
    case key::kMouseRight:
      return 1;
    default:
      return 0;
  }
}

// One line: each item keeps its own width, so a list of short and long words
// fits where the callers' frames leave room for it.
int RunOneLineChoice(Screen& screen, const ChoiceList& list,
                     const std::vector<std::string>& shown) {
  const int count = static_cast<int>(shown.size());
  const int gap = std::max(list.gap, 0);
  std::vector<int> at;
  int w = 0;
  for (const std::string& t : shown) {
    // From col 10 with gap 1, widths 3 and 2 start at 10 and 14 and w ends at 6.
    if (!at.empty()) w += gap;
    at.push_back(list.col + w);
    w += static_cast<int>(t.size());
  }
  Window win(screen, list.col, list.row, list.col + std::max(w, 1) - 1, list.row, 0, list.normal);
  for (int i = 0; i < count; ++i)
    screen.Write(at[static_cast<size_t>(i)], list.row, shown[static_cast<size_t>(i)], list.normal);
  CursorShapeKeeper cursor(screen, CursorShape::kHidden);
  int current = std::clamp(list.start, 1, count) - 1;
  auto paint = [&](int i, Attr a) {
    const size_t u = static_cast<size_t>(i);
    screen.Recolour(at[u], list.row, at[u] + static_cast<int>(shown[u].size()) - 1, list.row, a);
  };
  for (;;) {
    paint(current, list.highlight);
    const int k = key::MouseAsKey(screen.ReadKey());
    if (k == key::kEnter) return current + 1;
    if (k == key::kEsc && list.escCancels) return 0;
    const int step = ChoiceStep(k);
    if (step != 0) {
      paint(current, list.normal);
      // Adding count keeps the remainder from going negative: from 0, step -1 of 3 items gives 2.
      current = (current + step + count) % count;
    }
  }
}

}  // namespace

int RunChoiceList(Screen& screen, const ChoiceList& list) {
  int count = static_cast<int>(list.items.size());
  if (count == 0) return 0;
  std::vector<std::string> shown;
  size_t iw = 0;
  for (std::string t : list.items) {
    std::replace(t.begin(), t.end(), '_', ' ');
    iw = std::max(iw, t.size());
    shown.push_back(t);
  }
  if (!list.vertical) return RunOneLineChoice(screen, list, shown);
  int w = static_cast<int>(iw);
  int h = count;
  Window win(screen, list.col, list.row, list.col + w - 1, list.row + h - 1, 0, list.normal);
  int ox, oy;
  WINDOW* host = screen.impl().TopAt(list.col - 1, list.row - 1, &ox, &oy);
  MenuOf m(screen, shown, iw);
  set_menu_mark(m.menu(), "");
  set_menu_format(m.menu(), count, 1);
  SetColours(screen, m.menu(), list.normal, list.highlight);
  int ww, wh;
  getmaxyx(host, wh, ww);
  // derwin fails when the subwindow does not fit its parent, so the size is cut to host's.
  m.Place(host, std::min(h, wh), std::min(w, ww), list.row - 1 - oy, list.col - 1 - ox);
  m.SetCurrent(std::clamp(list.start, 1, count) - 1);
  m.Post();
  CursorShapeKeeper cursor(screen, CursorShape::kHidden);
  for (;;) {
    const int k = key::MouseAsKey(screen.ReadKey());
    if (k == key::kEnter) return m.Current() + 1;
    if (k == key::kEsc && list.escCancels) return 0;
    const int step = ChoiceStep(k);
    if (step != 0) menu_driver(m.menu(), step < 0 ? REQ_PREV_ITEM : REQ_NEXT_ITEM);
  }
}

int FindPrefix(const std::vector<std::string>& names, const std::string& prefix) {
  // An empty prefix would match the first name; -1 lets RunPickList leave the highlight alone
  // after the last Backspace.
  if (prefix.empty()) return -1;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& n = names[i];
    if (n.size() < prefix.size()) continue;
    bool same = true;
    for (size_t k = 0; k < prefix.size() && same; ++k) {
      same = std::toupper(static_cast<unsigned char>(n[k])) ==
             std::toupper(static_cast<unsigned char>(prefix[k]));
    }
    if (same) return static_cast<int>(i);
  }
  return -1;
}

PickResult RunPickList(Screen& screen, const PickList& list) {
  PickResult r;
  if (list.names == nullptr || list.names->empty()) return r;
  const std::vector<std::string>& names = *list.names;
  int count = static_cast<int>(names.size());
  // The frame needs two rows, so a 25-row screen shows at most 23 names; 3 names with visible 10
  // give 3.
  int visible = std::clamp(std::min(list.visible, count), 1, std::max(1, screen.Rows() - 2));
  int width = std::max(list.width, 1);
  Window win(screen, list.col, list.row, list.col + width + 1, list.row + visible + 1, 1,
             list.frame);
  int ox, oy;
  WINDOW* host = screen.impl().TopAt(list.col - 1, list.row - 1, &ox, &oy);
  MenuOf m(screen, names, static_cast<size_t>(width));
  set_menu_mark(m.menu(), "");
  set_menu_format(m.menu(), visible, 1);
  // Turns off the wrapping that MenuOf allows, so Up on the first name stays there.
  menu_opts_on(m.menu(), O_NONCYCLIC);
  SetColours(screen, m.menu(), list.normal, list.highlight);
  m.Place(host, visible, width, list.row - oy, list.col - ox);
  m.SetCurrent(std::clamp(list.start, 1, count) - 1);
  m.Post();
  std::string typed;
  while (r.endKey == 0) {
    int k = key::MouseAsKey(screen.ReadKey());
    if (k == key::kEnter) {
      r.endKey = key::kEnter;
    } else if (k == key::kEsc) {
      if (list.escAllowed) r.endKey = key::kEsc;
    } else if (k == key::kBackspace) {
      if (!typed.empty()) typed.pop_back();
      if (int i = FindPrefix(names, typed); i >= 0) m.SetCurrent(i);
    } else if (int req = MoveRequest(k, false, false); req != 0) {
      // Moving by key ends the search, so the next letter starts a new one.
      typed.clear();
      menu_driver(m.menu(), req);
    } else if (key::IsChar(k)) {
      // With Adams and Baker, A then B first tries AB, finds nothing, and starts over with B,
      // which finds Baker.
      std::string next = typed + static_cast<char>(key::CharByte(k));
      int i = FindPrefix(names, next);
      if (i < 0) {
        next = std::string(1, static_cast<char>(key::CharByte(k)));
        i = FindPrefix(names, next);
      }
      if (i >= 0) {
        typed = next;
        m.SetCurrent(i);
      } else {
        typed.clear();
        screen.ShortBeep();
      }
    }
  }
  // Set after Esc too, so callers must look at endKey to tell a choice from a cancel.
  r.index = m.Current() + 1;
  return r;
}

}  // namespace norva
