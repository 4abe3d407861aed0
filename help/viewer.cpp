/*
 * Shows a help topic in a window and lets the user scroll it, print it and move to other topics.
 * RunHelpWindow settles the topic and saves the cursor, then HelpWindow::Run alternates Display,
 * which loads and draws the topic, with KeyLoop, which handles keys until another display or the
 * exit is due. Moving about works through history_: its last element is the topic shown, a choice
 * pushes a number and going back pops one. It must therefore hold at least one topic throughout.
 */
#include "help/viewer.h"

#include <memory>
#include <optional>

#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/prompt.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "store/runtime_error.h"

namespace norva {

namespace {

constexpr char kPrinterNotReady[] = " *** ERROR: Printer not ready! *** ";

// Text longer than width comes back whole, not cut.
std::string Pad(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// Rows for the two window sizes. Both leave ten text rows, 10 to 19 in the small window and 7 to
// 16 in the large one, whose rows from 18 on hold the related topics.
struct Layout {
  bool small = false;
  int top() const { return small ? 8 : 5; }  // title row, scroll bar top
  int firstTextRow() const { return small ? 10 : 7; }
  int row1() const { return small ? 6 : 3; }
  int row2() const { return small ? 21 : 24; }
};

class HelpWindow {
 public:
  HelpWindow(Help& help, int slot, std::unique_ptr<HelpTopicFile> topics)
      : help_(help),
        screen_(help.screen()),
        slot_(slot),
        topics_(std::move(topics)),
        c_(help.colours()) {}

  void Run(int topic);

 private:
  enum class Outcome { kRedisplay, kExit };

  Attr TextAttr() const { return Attr(c_.textFg(), c_.textBg()); }
  Attr FrameAttr() const { return Attr(c_.frameFg(), c_.frameBg()); }
  Attr SelectAttr() const { return Attr(c_.selectFg(), c_.selectBg()); }
  Attr TitleAttr() const { return Attr(c_.titleFg(), c_.titleBg()); }
  Attr LegendAttr() const { return Attr(c_.legendFg(), c_.legendBg()); }

  void Display();
  void DrawLines(const HelpScroll& scroll);
  void DrawScrollBar(const HelpScroll& scroll);
  Outcome KeyLoop();
  // Ctrl+B, Ctrl+P and Ctrl+T; nullopt when the key is none of them or
  // changed nothing.
  std::optional<Outcome> CommonAction(int key);
  void Print();
  int TopicList();
  // Places count from 1 and the array from 0; -1 marks an empty place.
  bool PlaceHolds(int place) const { return view_.related[place - 1] != -1; }
  void PlaceCell(int place, Attr attr);

  Help& help_;
  Screen& screen_;
  int slot_;
  std::unique_ptr<HelpTopicFile> topics_;
  HelpColourSet c_;
  std::vector<int> history_;
  HelpTopicView view_;
  Layout layout_;
  std::optional<Window> window_;
};

void HelpWindow::Display() {
  // The topic is loaded again at each display, so changing history_ and returning kRedisplay is
  // all it takes to switch.
  view_ = LoadHelpTopic(*topics_, help_.engine(), slot_, history_.back());
  layout_.small = view_.Small();
  window_.reset();
  window_.emplace(screen_, 3, layout_.row1(), 78, layout_.row2(), 7, FrameAttr());
  screen_.Write(5, layout_.top(), Pad(view_.title, kHelpTitleCapacity), TitleAttr());
  DrawLines(HelpScroll{1, view_.LastLine()});
  if (!layout_.small) {
    screen_.Fill(4, 18, 77, 18, ' ', TitleAttr());
    screen_.WriteCentred(18, "Related Topics", TitleAttr());
    screen_.VLine(20, 19, 23, true, TextAttr());
    const char* keys[] = {"B", "P", "T"};
    const char* texts[] = {" = Back  ", " = Print ", " = Topics"};
    for (int i = 0; i < 3; ++i) {
      screen_.Write(5, 19 + i, "^", LegendAttr());
      screen_.Write(6, 19 + i, keys[i], LegendAttr());
      screen_.Write(8, 19 + i, texts[i], FrameAttr());
    }
    screen_.Write(5, 23, "Esc", LegendAttr());
    screen_.Write(8, 23, " = Exit  ", FrameAttr());
    for (int place = 1; place <= kHelpRelatedCount; ++place) PlaceCell(place, FrameAttr());
  }
  if (!help_.helpTitle().empty()) {
    screen_.WriteCentred(layout_.row1(), "  " + help_.helpTitle() + "  ", LegendAttr());
  }
}

// Places 1 to 3 go down the left column and 4 to 6 down the right, both on rows 20 to 22: place 5
// is at column 51, row 21.
void HelpWindow::PlaceCell(int place, Attr attr) {
  const int col = place <= 3 ? 23 : 51;
  const int row = place <= 3 ? place + 19 : place + 16;
  const std::string title = HelpTopicTitle(*topics_, view_.related[place - 1]);
  screen_.Write(col, row, Pad(title, kHelpTitleCapacity), attr);
}

void HelpWindow::DrawLines(const HelpScroll& scroll) {
  for (int i = 0; i < 10; ++i) {
    const int line = scroll.first + i;
    // Rows past the last help line are drawn blank. Padding to the full width wipes what an
    // earlier scroll position left there.
    const std::string& text = line <= kHelpLineCount ? view_.lines[line - 1] : std::string();
    screen_.Write(5, layout_.firstTextRow() + i, Pad(text, kHelpLineWidth), TextAttr());
  }
}

void HelpWindow::DrawScrollBar(const HelpScroll& scroll) {
  const int top = layout_.top();
  screen_.Write(78, top, "\xD0", FrameAttr());
  screen_.Write(78, top + 11, "\xD2", FrameAttr());
  screen_.WriteVertical(78, top + 1, scroll.Strip(), TitleAttr());
  // Drawn after the strip, which would otherwise cover the mark.
  screen_.Write(78, top + 1 + scroll.MarkOffset(), "\xFE", Attr(c_.titleFg(), c_.titleBg(), true));
}

// Shared by both modes of KeyLoop. Printing gives nullopt because the topic stays the same, and so
// does going back from the first topic, which keeps history_ from running empty.
std::optional<HelpWindow::Outcome> HelpWindow::CommonAction(int key) {
  switch (key) {
    case key::kCtrlB:
      if (history_.size() <= 1) return std::nullopt;
      history_.pop_back();
      return Outcome::kRedisplay;
    case key::kCtrlP:
      Print();
      return std::nullopt;
    case key::kCtrlT:
      history_.push_back(TopicList());
      return Outcome::kRedisplay;
    default:
      return std::nullopt;
  }
}

// Runs in two modes that Tab switches between: scrolling the text and choosing a related topic.
// The scroll position and the chosen place survive the switch, but a redisplay starts both afresh.
HelpWindow::Outcome HelpWindow::KeyLoop() {
  HelpScroll scroll{1, view_.LastLine()};
  int place = 1;
  bool related = false;
  for (;;) {
    if (!related) {
      DrawScrollBar(scroll);
      if (layout_.small) {
        screen_.Recolour(21, 20, 60, 21, FrameAttr());
        screen_.WriteCentred(21, "  Press <ESC> to continue  ", FrameAttr());
      } else {
        screen_.WriteCentred(24, "  Press <TAB> to Related Topics  ", FrameAttr());
        screen_.Recolour(21, 24, 76, 24, FrameAttr());
      }
      int k = key::MouseAsKey(screen_.ReadKey());
      // The small window shows no related topics, so Tab acts as Down there and the other mode is
      // never entered.
      if (layout_.small && k == key::kTab) k = key::kDown;
      if (k == key::kEsc) return Outcome::kExit;
      if (k == key::kTab) {
        related = true;
        continue;
      }
      if (auto outcome = CommonAction(k)) return *outcome;
      // Keys that CommonAction did not settle arrive here, and the lines are redrawn only when the
      // scroll state reports a change.
      if (scroll.Apply(k)) DrawLines(scroll);
      continue;
    }

    // Both prompts on row 24 are 33 characters wide, so each fully covers the other.
    screen_.WriteCentred(24, " Press <TAB> to Scroll Help Text ", FrameAttr());
    const bool held = PlaceHolds(place);
    if (held) PlaceCell(place, SelectAttr());
    const int k = key::MouseAsKey(screen_.ReadKey());
    // The highlight lasts only while a key is awaited, so the moves below need not clear the old
    // place.
    if (held) PlaceCell(place, FrameAttr());
    switch (k) {
      case key::kUp:
      case key::kMouseUp:
        if (place > 1) --place;
        break;
      case key::kDown:
      case key::kMouseDown:
        // Down runs on from place 3 to 4, across the columns. The limit of 6 is tested first, so
        // PlaceHolds is not asked about a seventh place.
        if (place < 6 && PlaceHolds(place + 1)) ++place;
        break;
      case key::kLeft:
      case key::kMouseLeft:
        if (place > 3) place -= 3;
        break;
      case key::kRight:
      case key::kMouseRight:
        if (place <= 3 && PlaceHolds(place + 3)) place += 3;
        break;
      case key::kEnter:
        // On an empty place nothing is pushed, and the same topic is displayed again.
        if (PlaceHolds(place)) history_.push_back(view_.related[place - 1]);
        return Outcome::kRedisplay;
      case key::kTab:
        related = false;
        break;
      case key::kEsc:
        return Outcome::kExit;
      default:
        if (auto outcome = CommonAction(k)) return *outcome;
        break;
    }
  }
}

void HelpWindow::Print() {
  HelpPrinter* printer = help_.printer();
  if (printer && printer->HelpPrinterReady()) {
    std::vector<std::string> out{view_.title, ""};
    for (int i = 0; i < kHelpLineCount; ++i) {
      // Lines without an entry are left out, so unused lines do not print as blanks.
      if (view_.entries[i] != -1) out.push_back(view_.lines[i]);
    }
    out.push_back("");
    out.push_back("");
    printer->HelpPrint(out);
    return;
  }
  screen_.WarningBeep();
  screen_.WarningBeep();
  MessageBoxWait(screen_, 22, 12, kPrinterNotReady, Attr(kWhite, kBlack, true), 1);
}

// Returns the topic to show next. With nothing to list that is the current topic, so the caller
// always has a number to push.
int HelpWindow::TopicList() {
  const std::vector<int16_t> list = ReadTopicList(help_.fs(), help_.HelpFilePath(".XDX"));
  const int listed = ListedTopicCount(list, *topics_);
  if (listed < 1) return history_.back();
  int first = 1;
  for (;;) {
    const TopicListPage page = MakeTopicListPage(list, *topics_, listed, first);
    FramedMenu menu;
    menu.headings = {" Topic List "};
    menu.items = page.cells;
    menu.columns = 2;
    menu.hot = FramedMenu::Hot::kNone;
    menu.markerChar = 0;
    menu.indent = 1;
    menu.itemWidth = 30;
    menu.escToLast = true;
    menu.ruleBelow = true;  // the list is framed above and below
    menu.colours.heading = LegendAttr();
    menu.colours.body = TextAttr();
    menu.colours.highlight = SelectAttr();
    menu.colours.marker = SelectAttr();
    menu.colours.frame = Attr(c_.frameFg(), c_.textBg());
    menu.colours.hot = TextAttr();
    const int cell = RunFramedMenu(screen_, menu);
    // Menu cells count from 1 and records from 0. A record is an index into list or one of the two
    // paging marks, which must be told apart before list is used.
    const int record = page.records.at(cell - 1);
    if (record == TopicListPage::kMore) {
      // Pages start at 1, 30, 58, 86 and so on, the first step being one longer than the rest. The
      // previous branch must undo exactly these steps: 58 goes back to 30, and 30 to 1.
      first = first == 1 ? 30 : first + 28;
    } else if (record == TopicListPage::kPrevious) {
      first = first == 30 ? 1 : first - 28;
    } else {
      return list[record];
    }
  }
}

void HelpWindow::Run(int topic) {
  history_ = {topic};
  const HelpTopicNumber remembered = help_.HelpTopic;
  help_.HelpTopic = kTopicNone;  // F1 inside help does nothing
  for (;;) {
    Display();
    if (KeyLoop() == Outcome::kExit) break;
  }
  // The window is taken down here, before RunHelpWindow puts back the cursor position and shape.
  window_.reset();
  help_.HelpTopic = remembered;
}

}  // namespace

// Every early return comes before the screen is touched, so a call that finds nothing to show
// leaves the cursor as it was.
void RunHelpWindow(Help& help, int slot) {
  auto topics = HelpTopicFile::Open(help.fs(), help.HelpFilePath(".ndx"));
  if (!topics) return;
  const int n = topics->Count();
  int topic = help.HelpTopic;
  // Valid topics are 1 to n - 1. With 71 records, topic 80 gives way to the default topic, while 0
  // is not replaced and ends the call at the next test.
  if (topic >= n) topic = help.defaultTopic();
  if (topic < 1 || topic > n - 1) return;

  Screen& screen = help.screen();
  const int col = screen.CursorCol(), row = screen.CursorRow();
  const CursorShape shape = screen.GetCursorShape();
  screen.SetCursorShape(CursorShape::kHidden);
  {
    HelpWindow window(help, slot, std::move(topics));
    window.Run(topic);
  }
  screen.PlaceCursor(col, row);
  screen.SetCursorShape(shape);
}

}  // namespace norva
