#include <algorithm>

#include "export/export_run.h"

namespace norva {
namespace {

constexpr char kSmallDot = static_cast<char>(250);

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

uint32_t ExportTitleIssues(ExportRun& run, uint32_t exportedTitle, std::string_view titleName,
                           std::span<const IssueEntry> entries) {
  BufferedConsole& c = run.console;
  ExportCounters& n = run.counters;
  PreviousEntry& prev = run.previous;
  c.WriteLine();
  c.Write("Exporting: ");
  c.Write(titleName);

  const TitleField title(exportedTitle);
  uint32_t processed = 0;
  for (const IssueEntry& e : entries) {
    const std::string_view code = ExportConditionCode(e.condition);
    ++processed;
    bool knownType = true;
    const std::string_view printing = PrintingText(e.type.view(), &knownType);
    const bool typeError = !knownType;
    if (!printing.empty()) ++n.gimmickConversions;

    bool repeated = false;
    // Only the first of a run of equal issue numbers carries its creators.
    const bool sameIssue = exportedTitle == prev.exportedTitle && e.issueNumber == prev.issueNumber;
    if (sameIssue) {
      // Money compared by value: zero has more than one stored form.
      repeated = e.quantity == prev.quantity && e.cost.ToDouble() == prev.cost.ToDouble() &&
                 e.value.ToDouble() == prev.value.ToDouble() && e.type == prev.type &&
                 e.condition == prev.condition && printing == prev.printing;
    }
    c.Put('.');

    if (!repeated && !typeError) {
      n.copiesWritten += e.quantity;
      BufferedFileWriter& issues = run.files.issues;
      issues.Commit(PutIssueRow(issues.Reserve(), title, e, printing, code, e.comment.view()));
      // Most entries credit nobody: no rows to build.
      const bool credited = std::any_of(e.creators.begin(), e.creators.end(),
                                        [](uint16_t number) { return number != 0; });
      const CreatorRows rows =
          !sameIssue && credited ? BuildCreatorRows(e, run.creators) : CreatorRows{};
      for (const CreatorRow& r : rows) {
        if (r.name.empty()) continue;
        c.Put('.');
        BufferedFileWriter& artist = run.files.artist;
        artist.Commit(
            PutArtistRow(artist.Reserve(), title, e.issueNumber, printing, r.name, r.marks));
        if (r.marks.writer) c.Put(kSmallDot);
        if (r.marks.cover) c.Put('.');
        if (r.marks.pencils) c.Put(kSmallDot);
        ++n.artistRowsWritten;
      }
    }
    if (repeated) ReportRepeated(run, titleName, e);
    if (typeError) ReportTypeError(run, titleName, e);

    prev.exportedTitle = exportedTitle;
    prev.issueNumber = e.issueNumber;
    prev.condition = e.condition;
    prev.quantity = e.quantity;
    prev.cost = e.cost;
    prev.value = e.value;
    prev.type = e.type;
    prev.printing = printing;

    if (CheckPause(run)) break;
  }
  // No entry is ever compared with one of another title.
  prev.exportedTitle = 0;
  prev.issueNumber = 0;
  prev.condition = 0;
  return processed;
}

}  // namespace norva
