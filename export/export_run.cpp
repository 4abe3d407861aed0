/*
 * Drives an export from the opening screen to the closing prompt. RunExport asks for the
 * directory, builds the ExportRun that the steps share and creates the files before anything is
 * written to them. The title loop raises the counters, the authors follow, and ShowSummary reads
 * the counters before the files are closed.
 */
#include "export/export_run.h"

#include "help/topics.h"
#include "screen/form.h"
#include "screen/prompt.h"

namespace norva {
namespace {

const Attr kText{kLightGrey, kBlack};
constexpr int kDirectoryFieldWidth = 30;

void SummaryLine(BufferedConsole& c, std::string_view label, uint32_t n) {
  std::string line(label);
  AppendNumber(line, n);
  c.WriteLine(line);
}

}  // namespace

// The lookup is indexed here from the creators already loaded and keeps a reference to that list,
// so the program state must be filled before the run is made and must outlive it.
ExportRun::ExportRun(ExportProgram& p, const std::string& exportDirectory)
    : prog(p),
      files(p.paths, exportDirectory),
      console(p.screen, kText),
      creators(p.creators),
      tick(25, p.clock) {}

std::string AskExportDirectory(ExportProgram& prog) {
  Screen& screen = prog.screen;
  const std::string prompt = "Export drive and path? ";
  screen.Write(1, 4, prompt, kText);
  InputRequest request;
  // The prompt has 23 characters from column 1, so the field starts at column 24.
  request.field.col = 1 + static_cast<int>(prompt.size());
  request.field.row = 4;
  request.field.width = kDirectoryFieldWidth;
  request.field.value = prog.dataPath.substr(0, kDirectoryFieldWidth);
  const InputResult answer = Input(screen, request);
  // The field holds only the first 30 characters of a longer data path; Esc is the way to get the
  // path back uncut.
  if (answer.endKey == key::kEsc) return prog.dataPath;
  return answer.text;
}

// Does not look at run.aborted: the authors are written in full even when the title loop was
// broken off.
void ExportAuthors(ExportRun& run) {
  BufferedConsole& c = run.console;
  c.WriteLine();
  c.WriteLine();
  c.WriteLine("Exporting: AUTHOR NAMES database");
  c.Show();
  run.prog.screen.WarningBeep();
  const CreatorNameList& list = run.prog.creators;
  // Entries 1 and 2 are the fixed ones, which have no row in the file.
  for (uint16_t i = 3; i <= list.Count(); ++i) {
    run.row.clear();
    AppendAuthorRow(run.row, list.entry(i).number, list.entry(i).name.view());
    run.files.authors.WriteLine(run.row);
  }
}

void ShowSummary(ExportRun& run) {
  BufferedConsole& c = run.console;
  const ExportCounters& n = run.counters;
  c.WriteLine();
  c.WriteLine();
  SummaryLine(c, "Total number of title records written = ", n.titlesWritten);
  SummaryLine(c, "                issue records written = ", n.entriesProcessed);
  SummaryLine(c, "               artist records written = ", n.artistRowsWritten);
  SummaryLine(c, "                 issues written (qty) = ", n.copiesWritten);
  // The list's count includes its two fixed entries, so a list of 10 reports 8, the number of rows
  // ExportAuthors wrote.
  SummaryLine(c, "          author_name records written = ",
              static_cast<uint32_t>(run.prog.creators.Count() - 2u));
  c.WriteLine();
  SummaryLine(c, "     type fields converted to gimmick = ", n.gimmickConversions);
  SummaryLine(c, "                error flagged records = ", n.errorFlagged);
  c.Show();
}

void RunExport(ExportProgram& prog) {
  Screen& screen = prog.screen;
  prog.help.HelpTopic = kTopicExportUtility;
  screen.Clear(kText);
  const TitleDirectory& dir = prog.inv.directory;
  // Without titles there is no first or last name: the labels stand alone.
  const std::string first = dir.empty() ? std::string() : dir.front().name.str();
  const std::string last = dir.empty() ? std::string() : dir.back().name.str();
  screen.Write(1, 1, "START EXPORT AT..." + first, kText);
  screen.Write(1, 2, "  END EXPORT AT..." + last, kText);
  const std::string directory = AskExportDirectory(prog);

  screen.SetCursorShape(CursorShape::kNormal);
  // Made after the question because the paths of all five files are built from the answer.
  ExportRun run(prog, directory);
  BufferedConsole& c = run.console;
  c.GoTo(1, 6);
  c.WriteLine(std::string(64, '*'));
  c.WriteLine("*   Exporting data for import in Norva Inventory System Plus   *");
  c.WriteLine(std::string(64, '*'));
  c.WriteLine();
  c.Show();

  run.files.Create();
  ExportTitles(run);
  ExportAuthors(run);
  ShowSummary(run);
  // Closed here and not left to the destructor, which only waits for the old files' thread: Close
  // is what raises an error from letting go of them.
  run.files.Close();

  const Attr boxAttr = screen.IsColour() ? Attr(kYellow, kBlack) : Attr(kLightGrey, kBlack);
  RunKeyPrompt(screen, EscPrompt(54, screen.Rows() - 2, boxAttr));
  screen.SetCursorShape(CursorShape::kNormal);
}

}  // namespace norva
