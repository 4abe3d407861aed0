#include "export/export_run.h"

namespace norva {
namespace {

const char* const kRepeatExplanation[] = {
    "    ISSUE does not conform to new data format.  Values must be changed to",
    "    make this issue unique compared to previous issue.  The Comment field",
    "    is no longer used as a sort/unique field in the new data format.",
};

void ReportRepeated(ExportRun& run, std::string_view titleName, const IssueEntry& e) {
  BufferedConsole& c = run.console;
  const std::string check = CheckLine(titleName, e);
  const std::string money = MoneyLine(e);
  c.WriteLine();
  c.WriteLine(check);
  c.WriteLine(money);
  for (const char* line : kRepeatExplanation) c.WriteLine(line);
  c.WriteLine();
  ++run.counters.errorFlagged;
  BufferedFileWriter& errors = run.files.errors;
  errors.WriteLine(check);
  errors.WriteLine(money);
  for (const char* line : kRepeatExplanation) errors.WriteLine(line);
}

void ReportTypeError(ExportRun& run, std::string_view titleName, const IssueEntry& e) {
  BufferedConsole& c = run.console;
  c.WriteLine();
  c.WriteLine(CheckLine(titleName, e));
  c.WriteLine("    Data in TYPE field, issue must be changed before it can be.");
  c.WriteLine("    exported into new database format.");
  c.WriteLine();
  ++run.counters.errorFlagged;
  run.files.errors.WriteLine(TypeErrorFileLine(titleName, e));
}

}  // namespace

uint32_t ExportTitleIssues(ExportRun& run, std::string_view titleName, const TitleExport& t) {
  BufferedConsole& c = run.console;
  ExportCounters& n = run.counters;
  c.WriteLine();
  c.Write("Exporting: ");
  c.Write(titleName);

  // The marks of the entries go to the console when something is drawn or
  // written after them: a report, a look at the keyboard, the title's end.
  size_t shown = 0;
  auto showMarks = [&](size_t upTo) {
    c.Write(std::string_view(t.marks.data() + shown, upTo - shown));
    shown = upTo;
  };
  const std::vector<TitleExport::Entry>& entries = t.entries;
  const size_t count = entries.size();
  size_t processed = count;
  size_t held = 0;
  for (size_t i = 0; i < count; ++i) {
    // Entries with nothing to report and no look at the keyboard due go by
    // in one step, up to the next held-back one.
    const size_t nextHeld = held < t.heldAt.size() ? t.heldAt[held] : count;
    if (!run.aborted) i += run.tick.Pass(static_cast<unsigned>(nextHeld - i));
    if (i == count) break;
    const TitleExport::Entry& e = entries[i];
    if (i == nextHeld) {
      showMarks(e.marksEnd);
      const IssueEntry& entry = t.heldBack[held++];
      if (e.repeated) ReportRepeated(run, titleName, entry);
      if (e.typeError) ReportTypeError(run, titleName, entry);
    }
    // CheckPause, with the marks shown before the drawing.
    if (run.aborted || run.tick.Due()) {
      showMarks(e.marksEnd);
      if (run.aborted || CheckKeys(run)) {
        processed = i + 1;
        break;
      }
    }
  }
  if (processed == 0) return 0;
  const TitleExport::Entry& last = entries[processed - 1];
  showMarks(last.marksEnd);
  if (processed == entries.size()) {
    n.gimmickConversions += t.gimmicks;
    n.copiesWritten += t.copies;
    n.artistRowsWritten += t.artistRows;
  } else {
    for (size_t i = 0; i < processed; ++i) {
      n.gimmickConversions += entries[i].gimmick;
      n.copiesWritten += entries[i].copies;
      n.artistRowsWritten += entries[i].artistRows;
    }
  }
  // The rows of the entries processed, in one piece per file.
  run.files.issues.Write(std::string_view(t.issues.data(), last.issuesEnd));
  run.files.artist.Write(std::string_view(t.artist.data(), last.artistEnd));
  return static_cast<uint32_t>(processed);
}

}  // namespace norva
