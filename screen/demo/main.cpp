// nvx_screendemo: shows the screen layer at work. Nested windows of every
// frame style, a form with the three pictures, a pick list, a key reader
// that shows each key's code, the condition pop-up, the colour palette, a
// shell command run outside the screen and a yes/no question. Arguments:
// "--fail" ends with a runtime error, "--tall" switches to 43 rows when the
// terminal is tall enough.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen/colour_sets.h"
#include "screen/cp437.h"
#include "screen/form.h"
#include "screen/help_key_line.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/menu_look.h"
#include "screen/program.h"
#include "screen/prompt.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "store/runtime_error.h"

namespace norva {
namespace {

// The demo's colours, one set for colour and one for monochrome displays.
struct Colours {
  Attr background, top, status, windowText, form, formTitle, field, fieldActive, message, box;
  Attr helpBox, conditionList, conditionHighlight, pickNormal, pickHighlight, pickFrame;
  MenuColours menu;
};

// The colour set takes its pick list colours from the defaults of PickList, so it follows a change
// there; the monochrome set spells out its own and keeps to black, light grey and white.
constexpr ColourSetPair<Colours> kColours{
    .colour = {.background = Attr(kWhite, kBlue),
               .top = Attr(kWhite, kBlue),
               .status = Attr(kWhite, kBlack),
               .windowText = Attr(kYellow, kBlack),
               .form = Attr(kLightCyan, kBlack),
               .formTitle = Attr(kWhite, kBlack),
               .field = Attr(kWhite, kBlue),
               .fieldActive = Attr(kBlack, kLightGrey),
               .message = Attr(kYellow, kBlack),
               .box = Attr(kYellow, kRed),
               .helpBox = Attr(kWhite, kMagenta),
               .conditionList = Attr(kYellow, kBlue),
               .conditionHighlight = Attr(kBlue, kLightGrey),
               .pickNormal = PickList{}.normal,
               .pickHighlight = PickList{}.highlight,
               .pickFrame = PickList{}.frame,
               .menu = MenuColours{}},
    .mono = {.background = Attr(kLightGrey, kBlack),
             .top = Attr(kWhite, kBlack),
             .status = Attr(kWhite, kBlack),
             .windowText = Attr(kLightGrey, kBlack),
             .form = Attr(kWhite, kBlack),
             .formTitle = Attr(kWhite, kBlack),
             .field = Attr(kLightGrey, kBlack),
             .fieldActive = Attr(kBlack, kLightGrey),
             .message = Attr(kWhite, kBlack),
             .box = Attr(kBlack, kLightGrey),
             .helpBox = Attr(kBlack, kLightGrey),
             .conditionList = Attr(kLightGrey, kBlack),
             .conditionHighlight = Attr(kBlack, kLightGrey),
             .pickNormal = Attr(kLightGrey, kBlack),
             .pickHighlight = Attr(kBlack, kLightGrey),
             .pickFrame = Attr(kWhite, kBlack),
             .menu = kMonoMenuColours},
};

// Each page is a method that sets helpTopic before it reads keys, draws, waits for a key and
// returns to the loop in Run. Pages do not clean up what they wrote on the background; Run redraws
// it before the next menu.
struct Demo {
  Screen& s;
  Colours c;
  // Read by the key hook set in Run when F1 is pressed; 0 means F1 gets no help box.
  int helpTopic = 0;

  void Status(const std::string& text) {
    // Blanks the whole row first, or a shorter text would leave the ends of a longer one standing.
    s.Fill(1, s.Rows(), 80, s.Rows(), ' ', c.status);
    s.WriteCentred(s.Rows(), text, c.status);
  }

  void Background() {
    // The shaded fill covers every row, so the key line and the status must be written after it.
    s.Fill(1, 1, 80, s.Rows(), 176, c.background);
    WriteHelpKeyLine(s, c.top);
    Status("NORVA INVENTORY SYSTEM screen demo");
  }

  void Windows() {
    helpTopic = 2;
    // The windows live in the vector and may be moved when it grows, so Window has to stay
    // movable.
    std::vector<Window> open;
    Status("Windows open: 0 - any key opens the next");
    s.ReadKey();
    for (int style = 0; style <= 9; ++style) {
      // Each window is shifted 6 columns and 2 rows from the one before, so they overlap. Style 9
      // lands at column 57, row 20 and reaches column 75, row 23.
      int col = 3 + style * 6, row = 2 + style * 2;
      open.emplace_back(s, col, row, col + 18, row + 3, style, c.windowText);
      s.Write(col + 2, row + 1, "Style " + std::to_string(style), c.windowText);
      Status("Windows open: " + std::to_string(style + 1) +
             (style < 9 ? " - any key opens the next" : " - any key closes one"));
      s.ReadKey();
    }
    while (!open.empty()) {
      // Destroys the window opened last, so they go in reverse order, topmost first.
      open.pop_back();
      Status("Windows open: " + std::to_string(open.size()) + " - any key " +
             (open.empty() ? "returns" : "closes one"));
      s.ReadKey();
    }
  }

  void FormDemo() {
    helpTopic = 3;
    // All rows are counted up from the bottom one, so the form sits at the foot of the screen at
    // any height. With 25 rows the window covers rows 11 to 25.
    int R = s.Rows();
    Window w(s, 1, R - 14, 80, R, 4, c.form);
    s.WriteCentred(R - 13, "\"FORM WITH PICTURES\"", c.formTitle);
    s.HLine(2, 79, R - 12, false, c.form);
    s.HLine(2, 79, R - 2, false, c.form);
    s.WriteCentred(R - 1, "ESC=Abort            F10=Accept", c.form);
    s.Write(3, R - 11, "TYPE:", c.form);
    s.Write(21, R - 11, "ISSUE:", c.form);
    s.Write(21, R - 7, "VALUE:", c.form);
    s.Write(3, R - 9, "NAME:", c.form);
    s.Write(3, R - 5, "SECRET:", c.form);
    Form f(s);
    // The pictures give a 7-place upper-case field, a whole number up to 9999 and, because it has
    // eight places, an amount up to 99999.99.
    FieldDef type = FieldFromPicture(9, R - 11, "!!!!!!!");
    FieldDef issue = FieldFromPicture(28, R - 11, "####");
    FieldDef value = FieldFromPicture(28, R - 7, "########");
    value.message = "<<   Amounts from 0 to 99999.99   >>";
    FieldDef name;
    name.col = 9;
    name.row = R - 9;
    name.width = 20;
    // Longer than the visible width: 30 characters may be entered in a field 20 columns wide.
    name.maxLength = 30;
    FieldDef secret;
    secret.col = 11;
    secret.row = R - 5;
    secret.width = 8;
    secret.kind = FieldKind::kHidden;
    // Add returns the position of each field, here 0 to 4 in this order; the results below are
    // read by these numbers.
    int fType = f.Add(type), fIssue = f.Add(issue), fValue = f.Add(value), fName = f.Add(name),
        fSecret = f.Add(secret);
    f.SetColours(c.fieldActive, c.field);
    f.SetMessageRow(R, c.message);
    int end = f.Run(0);
    // Must come before the status line is written: the window covers the bottom row, and writes
    // land on the topmost window, so the text would go into the form window instead of the
    // background.
    w.Close();
    if (end == key::kF10) {
      std::string bytes;
      char buf[8];
      // The loop variable is unsigned so that bytes from 128 up print as two digits; a negative
      // char would be widened and print as FFFFFF82 instead of 82. "AB" gives "41 42 ".
      for (unsigned char b : f.Text(fName)) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        bytes += buf;
      }
      s.Write(3, 4,
              "Accepted: TYPE=[" + f.Text(fType) + "] ISSUE=" + std::to_string(f.IntValue(fIssue)) +
                  " VALUE=" + FormatAmount(f.AmountValue(fValue), false) +
                  " SECRET=" + f.Text(fSecret),
              c.status);
      s.Write(3, 5, "NAME=[" + f.Text(fName) + "] bytes: " + bytes, c.status);
    } else {
      s.Write(3, 4, "Form abandoned", c.status);
    }
    Status("Any key returns");
    s.ReadKey();
  }

  void Names() {
    helpTopic = 4;
    static const char* kNames[] = {
        "ADAMS, NEAL",      "ALCALA, ALFREDO",  "AYERS, DICK",     "BAKER, MATT",
        "BECK, CC",         "BINDER, JACK",     "BOLLAND, BRIAN",  "BRUNNER, FRANK",
        "BUSCEMA, JOHN",    "BYRNE, JOHN",      "COLAN, GENE",     "COLE, JACK",
        "COLON, ERNIE",     "CRAIG, JOHNNY",    "CRANDALL, REED",  "DAVIS, JACK",
        "DITKO, STEVE",     "EISNER, WILL",     "ELDER, BILL",     "EVANS, GEORGE",
        "FINE, LOU",        "FRAZETTA, FRANK",  "GIBBONS, DAVE",   "GIORDANO, DICK",
        "GOLDEN, MICHAEL",  "HECK, DON",        "INFANTINO, CARM", "KALUTA, MICHAEL",
        "KANE, GIL",        "KIRBY, JACK",      "KRIGSTEIN, BERN", "KUBERT, JOE",
        "KURTZMAN, HARVEY", "MANNING, RUSS",    "MILLER, FRANK",   "MOEBIUS, JEAN",
        "NOVICK, IRV",      "ORLANDO, JOE",     "PEREZ, GEORGE",   "PLOOG, MIKE",
        "ROMITA, JOHN",     "RUSSELL, P CRAIG", "SEVERIN, MARIE",  "SIMONSON, WALT",
        "SMITH, BARRY",     "STERANKO, JIM",    "SWAN, CURT",      "TOTH, ALEX",
        "TRIMPE, HERB",     "WILLIAMSON, AL",   "WOOD, WALLY",     "WRIGHTSON, BERNI",
    };
    // Two command entries stand before the 52 names, so the first name has index 3 in the result.
    std::vector<std::string> names = {"<<< ENTER = Select >>>", "<<< CLEAR CURRENT >>>"};
    names.insert(names.end(), std::begin(kNames), std::end(kNames));
    PickList p;
    // The list holds only a pointer, so names must outlive the call to RunPickList.
    p.names = &names;
    p.col = 52;
    p.row = 1;
    p.width = 23;
    // Grows with the screen: 11 entries show on 25 rows, 29 on 43.
    p.visible = s.Rows() - 14;
    p.normal = c.pickNormal;
    p.highlight = c.pickHighlight;
    p.frame = c.pickFrame;
    // The highlight bar marks the position, so the cursor is hidden while the list runs and
    // brought back after it.
    s.SetCursorShape(CursorShape::kHidden);
    PickResult r = RunPickList(s, p);
    s.SetCursorShape(CursorShape::kNormal);
    s.Write(3, 4,
            r.endKey == key::kEsc ? std::string("Pick list left with Esc")
                                  : "Picked " + std::to_string(r.index) + ": " +
                                        names[static_cast<size_t>(r.index - 1)],
            c.status);
    Status("Any key returns");
    s.ReadKey();
  }

  void Keys() {
    helpTopic = 0;  // every key, F1 included, reaches the reader
    Window w(s, 5, 5, 76, 15, 7, c.windowText);
    s.WriteCentredBetween(5, 76, 5, " KEYS AND CODES ", c.windowText);
    s.Write(7, 7, "Press keys; Esc twice in a row ends.", c.windowText);
    std::vector<int> last;
    int escs = 0;
    while (escs < 2) {
      int k = s.ReadKey();
      // Any other key sets the count back to 0, so only two Esc presses in direct succession end
      // the loop.
      escs = k == key::kEsc ? escs + 1 : 0;
      last.push_back(k);
      // Keeps the latest 12 codes by dropping the oldest.
      if (last.size() > 12) last.erase(last.begin());
      // Clears the inner rows before rewriting, since the new texts may be shorter than the last
      // ones.
      s.Fill(7, 9, 75, 13, ' ', c.windowText);
      s.Write(7, 9, "Last key: " + std::to_string(k) + " (" + key::Name(k) + ")", c.windowText);
      std::string hist = "Codes:";
      for (int x : last) hist += " " + std::to_string(x);
      s.Write(7, 11, hist, c.windowText);
    }
  }

  void Condition() {
    helpTopic = 42;
    int col = 14, row = 4;
    // Five columns by sixteen rows leave 3 by 14 inside the frame, just enough for the 14
    // three-character items below. Another item needs a taller window.
    Window w(s, col, row, col + 4, row + 15, 6, c.conditionList);
    ChoiceList l;
    bool vertical = false;
    l.items =
        SplitChoiceText("^MNT NM_ VF+ VF_ FN+ FN_ VG+ VG_ GD+ GD_ FA+ FA_ PR_ CL_", &vertical);
    l.vertical = vertical;
    l.col = col + 1;
    l.row = row + 1;
    l.start = 2;
    l.escCancels = false;
    l.normal = c.conditionList;
    l.highlight = c.conditionHighlight;
    int grade = RunChoiceList(s, l);
    // Closed before the result is written, so that the page is back to the plain background.
    w.Close();
    s.Write(3, 4, "Condition: " + std::to_string(grade), c.status);
    Status("Any key returns");
    s.ReadKey();
  }

  void Palette() {
    helpTopic = 5;
    static const char* kColourNames[] = {"black",     "blue",          "green",       "cyan",
                                         "red",       "magenta",       "brown",       "light grey",
                                         "dark grey", "light blue",    "light green", "light cyan",
                                         "light red", "light magenta", "yellow",      "white"};
    Window w(s, 10, 3, 70, 22, 2, Attr(kWhite, kBlack));
    for (int i = 0; i < 16; ++i) {
      char num[4];
      std::snprintf(num, sizeof num, "%2d", i);
      // Black on black could not be read, so entry 0 alone gets light grey behind it.
      s.Write(12, 4 + i, std::string(num) + " " + kColourNames[i], Attr(i, i == 0 ? 7 : 0));
      // Byte 219 is the solid block, so this bar shows the foreground colour alone.
      s.WriteRepeated(40, 4 + i, 219, 6, Attr(i, 0));
      s.Write(48, 4 + i, " on this ", Attr(15, i));
    }
    s.Write(58, 4, "blinking", Attr(kWhite, kRed, true));
    Status("Any key returns");
    s.ReadKey();
  }

  void ShellCommand() {
    helpTopic = 6;
    int status = 0;
    // The command runs while the screen is set aside; status is captured by reference and written
    // out only once RunOutside has returned.
    s.RunOutside([&] {
      status = std::system(
          "printf 'Outside the screen. Enter returns. '; read line; echo \"Read: $line\"");
    });
    // This is the raw value from std::system. On POSIX systems the exit code sits in the higher
    // bits, so a command ending with 1 shows as 256.
    s.Write(3, 4, "Shell command ended with status " + std::to_string(status), c.status);
    Status("Any key returns");
    s.ReadKey();
  }

  bool Quit() {
    helpTopic = 28;
    Window w(s, 17, 12, 63, 14, 9, c.box);
    // The prompt is 15 characters long, which puts the answer field at column 40. It starts as
    // "N", so Enter alone keeps the demo running. The window stays up until the answer is in.
    return AskYesNo(s, 25, 13, "Quit the demo? ", c.box, false);
  }

  int Run() {
    // The hook keeps a pointer to this Demo, which must therefore stay alive and in place while
    // keys are read.
    s.SetKeyHook([this](Screen& scr, int k) {
      if (k != key::kF1 || helpTopic == 0) return;
      int saved = helpTopic;
      // Set to 0 while the box is up, so that F1 pressed there does not open a second box; the
      // topic is put back afterwards.
      helpTopic = 0;
      MessageBoxWait(scr, 30, 10, " Help topic " + std::to_string(saved) + " ", c.helpBox, 7);
      helpTopic = saved;
    });
    for (;;) {
      // Drawn anew on every round, which wipes the result lines the last page left on rows 4 and
      // 5.
      Background();
      FramedMenu m;
      m.headings = {"NORVA INVENTORY SYSTEM", "SCREEN DEMO"};
      m.items = {"  Windows and frames", "  Form with pictures", "  Names pick list",
                 "  Keys and codes",     "  Condition list",     "  Palette",
                 "  Shell command",      "  Quit demo"};
      m.colours = c.menu;
      // Drops keys typed ahead during the last page, so that they cannot choose a menu item
      // unseen.
      s.FlushTypeAhead();
      s.SetCursorShape(CursorShape::kHidden);
      // Set on every round, because each page leaves its own topic behind.
      helpTopic = 1;
      int item = RunFramedMenu(s, m);
      s.SetCursorShape(CursorShape::kNormal);
      // The case numbers follow the order of m.items, counted from 1. Moving or adding an item
      // means renumbering here; any other result just shows the menu again.
      switch (item) {
        case 1:
          Windows();
          break;
        case 2:
          FormDemo();
          break;
        case 3:
          Names();
          break;
        case 4:
          Keys();
          break;
        case 5:
          Condition();
          break;
        case 6:
          Palette();
          break;
        case 7:
          ShellCommand();
          break;
        case 8:
          // A "no" falls through to the break and the loop goes on; only "yes" leaves Run.
          if (Quit()) {
            s.QueueOutput("NORVA screen demo ended.\n");
            return 0;
          }
          break;
        default:
          break;
      }
    }
  }
};

}  // namespace
}  // namespace norva

int main(int argc, char** argv) {
  bool fail = false, tall = false;
  // The options may come in any order and together; an unknown argument is ignored.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    fail = fail || a == "--fail";
    tall = tall || a == "--tall";
  }
  return norva::RunScreenProgram({}, [&](norva::Screen& s) {
    // Done before anything is drawn, because the layouts ask for Rows() as they go. When 43 rows
    // do not fit, the demo runs on at the present height.
    if (tall && s.CanShowRows(43)) s.SetRows(43);
    if (fail) {
      s.Fill(1, 1, 80, s.Rows(), 176, norva::Attr(norva::kWhite, norva::kBlue));
      // Brings the background to the terminal first, so that the error strikes with a screen
      // really showing.
      s.Refresh();
      throw norva::RuntimeError(norva::kErrFileNotFound, "demo");
    }
    norva::Demo demo{s, norva::kColours.For(s)};
    return demo.Run();
  });
}
