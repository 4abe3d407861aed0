/*
 * Runs the report menu, from picking a report to showing, printing or saving it. Each pass of the
 * loop in ReportMenu draws the menu, makes a source over the program's directory and, where
 * needed, asks for a title or a creator. The report is handed to Deliver as a generator, a
 * function that writes lines to the ReportOut it is given. Deliver asks for the target and then
 * runs the generator, straight into a file or into a list of lines for the viewer or the printer.
 * The target stays in prog.reportMode and is preselected next time.
 */
#include "dbprog/reports.h"

#include <functional>
#include <optional>

#include "dbprog/creator_list.h"
#include "dbprog/dialog_look.h"
#include "dbprog/program.h"
#include "dbprog/report_lines.h"
#include "dbprog/report_output.h"
#include "dbprog/report_source.h"
#include "dbprog/title_input.h"
#include "help/topics.h"
#include "screen/form.h"
#include "screen/help_key_line.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/menu_look.h"
#include "screen/prompt.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "startup/printer.h"

namespace norva {
namespace {

using Generator = std::function<void(ReportOut&, ReportLayout)>;

// The report mode holds the target chosen last: 'S' screen, 'P' printer,
// 'F' file. The edit routine sets 'S'.
int TargetIndex(char mode) { return mode == 'P' ? 2 : mode == 'F' ? 3 : 1; }

std::optional<char> AskTarget(DbProgram& prog) {
  Screen& screen = prog.screen;
  HelpTopicScope topic(prog.help, kTopicReportOutput);
  const Attr panel = DialogPanelAttr(screen);
  Window win(screen, 30, 9, 50, 15, 9, panel);
  screen.WriteCentredBetween(30, 50, 9, " Report to ", panel);
  ChoiceList list;
  list.items = {"Screen", "Printer", "Text_file"};
  list.col = 36;
  list.row = 11;
  list.start = TargetIndex(prog.reportMode);
  list.normal = panel;
  list.highlight = Attr(kBlack, kLightGrey);
  const int chosen = RunChoiceList(screen, list);
  if (chosen == 0) return std::nullopt;
  // The letters stand in the order of the items, which count from 1: Printer is item 2, so index 1
  // gives 'P'. TargetIndex maps the letters back and must change with this list.
  prog.reportMode = "SPF"[chosen - 1];
  return prog.reportMode;
}

// The file to write, after the user has agreed to replace an existing one.
std::optional<ReportFileTarget> AskFile(DbProgram& prog) {
  Screen& screen = prog.screen;
  HelpTopicScope topic(prog.help, kTopicReportOutput);
  const Attr panel = DialogPanelAttr(screen);
  Window win(screen, 5, 10, 76, 14, 9, panel);
  screen.Write(7, 11, "Write the report to the text file:", panel);
  std::string typed;
  for (;;) {
    InputRequest req;
    req.field.col = 7;
    req.field.row = 12;
    req.field.width = 68;
    req.field.maxLength = 127;
    // A refused name comes back into the field, so that the user can correct it instead of typing
    // it again.
    req.field.value = typed;
    req.attr = Attr(kYellow, kBlack);
    screen.SetCursorShape(CursorShape::kNormal);
    const InputResult in = Input(screen, req);
    screen.SetCursorShape(CursorShape::kHidden);
    if (in.endKey == key::kEsc) return std::nullopt;
    typed = in.text;
    while (!typed.empty() && typed.front() == ' ') typed.erase(typed.begin());
    // Leading spaces are gone by now, so a line of spaces counts as empty and leaves like Esc.
    if (typed.empty()) return std::nullopt;
    ReportFileTarget target = CheckReportFileName(prog.paths, typed);
    // Only a new name or an agreed replacement leaves the loop with a target; in the other cases
    // continue goes on with the for loop and the name is asked for again.
    switch (target.check) {
      case ReportFileCheck::kNew:
        return target;
      case ReportFileCheck::kNoDirectory:
        Notice(screen, " No such directory ", true);
        continue;
      case ReportFileCheck::kReserved:
        Notice(screen, " That name belongs to the system's own files ", true);
        continue;
      case ReportFileCheck::kIsDirectory:
        Notice(screen, " That is a directory; add a file name ", true);
        continue;
      case ReportFileCheck::kExists:
        if (prog.noConfirmMode == 'Y' ||
            AskYesNo(screen, 7, 13, "The file exists. Replace it (y/n)? ", panel, false)) {
          return target;
        }
        screen.Fill(6, 13, 75, 13, ' ', panel);
        continue;
    }
  }
}

// Runs the generator to its end and keeps a copy of each line, since the sink is given only a view
// of the text. The viewer and the printer are handed the whole list.
std::vector<std::string> CollectLines(const Generator& generate, ReportLayout layout) {
  std::vector<std::string> lines;
  const LineSink sink = [&](std::string_view line) { lines.emplace_back(line); };
  SinkReportOut out(sink);
  generate(out, layout);
  return lines;
}

void Working(Screen& screen) {
  screen.Fill(1, screen.Rows(), Screen::kCols, screen.Rows(), ' ', Attr(kBlack, kBlack));
  screen.WriteCentred(screen.Rows(), "Preparing the report...", Attr(kWhite, kBlack));
  screen.Refresh();
}

// Nothing is generated until the target, and for a file its name, is settled, so leaving either
// dialog costs no report. The generator may refer to the caller's local variables, as it is called
// only before this returns.
void Deliver(DbProgram& prog, HelpTopicNumber topicNumber, std::string_view heading,
             const Generator& generate) {
  Screen& screen = prog.screen;
  HelpTopicScope topic(prog.help, topicNumber);
  const std::optional<char> target = AskTarget(prog);
  if (!target) return;
  if (*target == 'F') {
    const std::optional<ReportFileTarget> file = AskFile(prog);
    if (!file) return;
    Working(screen);
    ReportFileWriter writer(prog.fs, file->hostPath, file->hostPath);
    generate(writer, ReportLayout::kWhole);
    writer.Close();
    std::string where = file->hostPath;
    // Keeps the end of a long path, where the file name is: of 60 characters the last 47 stay
    // behind three dots, 50 in all.
    if (where.size() > 50) where = "..." + where.substr(where.size() - 47);
    Notice(screen, " Report written to " + where + " ", false);
    return;
  }
  Working(screen);
  // The viewer has 80 columns; paper and files take every field whole.
  const std::vector<std::string> lines =
      CollectLines(generate, *target == 'S' ? ReportLayout::kScreen : ReportLayout::kWhole);
  if (*target == 'S') {
    ViewReport(screen, heading, lines);
  } else if (PrintReport(screen, prog.help, prog.printer, lines)) {
    Notice(screen, " Report printed ", false);
  }
}

// Returns 0 both when the input ends with the new-title marker and when the name is unknown; only
// the unknown name gets a message.
uint16_t PickTitle(DbProgram& prog) {
  const CountedString<40> name = TitleNameInput(prog, "TITLE REPORT");
  if (name == kNewTitleMarker) return 0;
  const uint16_t number = prog.directory().FindTitleByName(name.view());
  if (number == 0) Notice(prog.screen, " No title of that name ", true);
  return number;
}

// The creator whose credits to list, or 0 (Esc, or no creator known). Only
// creators are offered, and Esc leaves: the entry form's list would offer
// its command entries and could not be left with Esc.
uint16_t PickReportCreator(DbProgram& prog) {
  Screen& screen = prog.screen;
  const CreatorNameList& list = prog.creators;
  std::vector<std::string> names;
  std::vector<uint16_t> numbers;
  // Starts at 3 to pass over the list's first two entries. names and numbers grow together, so one
  // index serves both.
  for (uint16_t i = 3; i <= list.Count(); ++i) {
    names.push_back(list.entry(i).name.str());
    numbers.push_back(list.entry(i).number);
  }
  if (names.empty()) {
    Notice(screen, " No creators are listed ", true);
    return 0;
  }
  const ScreenImage beneath = screen.SaveScreen();
  screen.WriteCentred(2, " CREATOR'S ENTRIES: pick the creator, Esc = return ",
                      Attr(kWhite, kBlue));
  PickList pick;
  pick.names = &names;
  pick.col = 29;
  pick.row = 5;
  pick.width = 23;
  pick.visible = screen.Rows() - 10;
  pick.escAllowed = true;
  const PickResult result = RunPickList(screen, pick);
  // Restored before the result is looked at, so the heading and the list are gone whether or not a
  // creator was picked.
  screen.RestoreScreen(beneath);
  if (result.endKey != key::kEnter || result.index < 1) return 0;
  // The picked index counts from 1: index 4 reads numbers[3], which came from list entry 6.
  return numbers.at(static_cast<size_t>(result.index - 1));
}

// The order of the items is the order of the cases in ReportMenu; an item put in between shifts
// the numbers there.
void BackgroundAndMenu(DbProgram& prog, FramedMenu& menu) {
  Screen& screen = prog.screen;
  screen.Fill(1, 1, Screen::kCols, screen.Rows(), 176, Attr(kWhite, kBlue));
  WriteHelpKeyLine(screen);
  menu.headings = {"NORVA INVENTORY SYSTEM", "REPORT MENU"};
  menu.items = {"  Title list with totals", "  One title's entries", "  Whole inventory",
                "  Missing issues",         "  Creator's entries",   "  Return to main menu"};
  menu.colours = SystemMenuColours(screen);
}

}  // namespace

void ReportMenu(DbProgram& prog) {
  Screen& screen = prog.screen;
  HelpTopicScope outer(prog.help, kTopicReportMenu);
  for (;;) {
    FramedMenu menu;
    BackgroundAndMenu(prog, menu);
    screen.SetCursorShape(CursorShape::kHidden);
    const int item = RunFramedMenu(screen, menu);
    // files is declared before source because the source keeps a reference to it. Both are made
    // anew on each pass, so nothing the source holds for one report carries over to the next.
    const DataFiles files = prog.files();
    StoreReportSource source(files, prog.directory(), prog.inv.keepEqualEntriesApart);
    switch (item) {
      case 1:
        Deliver(prog, kTopicReportTitleList, "TITLE LIST",
                [&](ReportOut& out, ReportLayout) { TitleListReport(source, out); });
        break;
      case 2: {
        HelpTopicScope topic(prog.help, kTopicReportTitleEntries);
        const uint16_t number = PickTitle(prog);
        if (number == 0) break;
        ReportTitle title;
        // Moves the picked title out of the list. Its entries are then loaded here, before the
        // target is asked for, and the generator only formats them.
        for (ReportTitle& t : source.Titles()) {
          if (t.number == number) title = std::move(t);
        }
        source.LoadEntries(title);
        Deliver(
            prog, kTopicReportTitleEntries, "TITLE ENTRIES",
            [&](ReportOut& out, ReportLayout layout) { TitleEntriesReport(title, out, layout); });
        break;
      }
      case 3:
        Deliver(prog, kTopicReportInventory, "INVENTORY",
                [&](ReportOut& out, ReportLayout layout) { InventoryReport(source, out, layout); });
        break;
      case 4:
        Deliver(prog, kTopicReportMissingIssues, "MISSING ISSUES",
                [&](ReportOut& out, ReportLayout) { MissingIssuesReport(source, out); });
        break;
      case 5: {
        HelpTopicScope topic(prog.help, kTopicReportCreator);
        const uint16_t creator = PickReportCreator(prog);
        if (creator == 0) break;
        const std::string name = CreatorDisplayName(prog.creators, creator).str();
        Deliver(prog, kTopicReportCreator, "CREATOR'S ENTRIES",
                [&](ReportOut& out, ReportLayout) { CreatorReport(source, creator, name, out); });
        break;
      }
      // Item 6, and any value other than 1 to 5, ends the menu.
      default:
        return;
    }
  }
}

}  // namespace norva
