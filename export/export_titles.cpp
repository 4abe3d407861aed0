#include <optional>

#include "export/description.h"
#include "export/export_run.h"
#include "store/collection_reader.h"

namespace norva {
namespace {

// Read blocks of the inventory files: each title's chains run through a few
// parts of the files, which then stay in a few blocks of this size, so the
// run's memory does not grow with the collection.
constexpr size_t kReadBlockBytes = 16 * 1024;

size_t DescriptionLength(const DescriptionLines& lines) {
  size_t total = 0;
  for (const CountedString<60>& l : lines) total += l.size();
  return total;
}

void ReportTruncation(ExportRun& run, std::string_view name, const ExportDescription& d) {
  ++run.counters.errorFlagged;
  std::string line = "TRUNCATED TITLE DESC: ";
  line += name;
  run.files.errors.WriteLine(line);
  for (const std::string& l : d.lines) run.files.errors.WriteLine(l);
  run.console.WriteLine("---------> Partial truncation of title description");
  run.console.WriteLine();
}

}  // namespace

void ExportTitles(ExportRun& run) {
  ExportProgram& prog = run.prog;
  // The inventory is only read here, title after title from the same files:
  // they are opened once and each title's entries decoded from their blocks.
  const DataFiles files = prog.files();
  CollectionReader reader(files, prog.inv.keepEqualEntriesApart, kReadBlockBytes);
  BufferedFileWriter& titles = run.files.titles;
  // Every title of the directory, which is in name order: a range test from
  // the first to the last name could only leave titles out.
  for (const TitleRecord& title : prog.inv.directory) {
    // The title's stored totals are not read: nothing exported depends on
    // them.
    reader.Load(title);
    ++run.counters.titlesWritten;
    const std::string_view name = title.name.view();
    const uint32_t exported = prog.ExportedTitleNumber(title.titleNumber);
    const DescriptionLines& lines = reader.description();

    // Over the limit the report comes before the title's entries.
    std::optional<ExportDescription> cut;
    if (DescriptionLength(lines) > kDescriptionLimit) {
      cut = PrepareDescription(lines);
      ReportTruncation(run, name, *cut);
    }

    run.counters.entriesProcessed += ExportTitleIssues(run, exported, name, reader.entries());

    if (cut) {
      titles.Commit(PutTitleRow(titles.Reserve(), exported, name, cut->joined));
    } else {
      // Nothing to cut: the lines are turned straight into the row.
      char joined[kDescriptionLimit];
      char* end = joined;
      for (const CountedString<60>& l : lines) end = PutTurned(end, l.view());
      titles.Commit(PutTitleRow(titles.Reserve(), exported, name,
                                std::string_view(joined, static_cast<size_t>(end - joined))));
    }

    if (run.aborted || CheckPause(run)) break;
  }
}

}  // namespace norva
