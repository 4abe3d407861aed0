#include <algorithm>
#include <optional>
#include <thread>

#include "export/description.h"
#include "export/export_run.h"
#include "store/collection_workers.h"
#include "store/cores.h"

namespace norva {
namespace {

// Read blocks of the inventory files: each title's chains run through a few
// parts of the files, which then stay in a few blocks of this size, so the
// run's memory does not grow with the collection.
constexpr size_t kReadBlockBytes = 4 * 1024;

// Loading threads beside the one that draws and writes, which loads a title
// itself when its thread is held up: four keep it busy now that it spends
// less time per entry (three left it waiting for titles; five ran no faster).
unsigned LoadingThreads() {
  const unsigned cores = UsableCores();
  return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 4u);
}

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
  // The inventory is only read here: each loading thread opens the files
  // once and turns its titles' records, straight from their blocks, into
  // rows, a few titles ahead of the one shown and written here.
  const TitleDirectory& directory = prog.inv.directory;
  const CreatorLookup& creators = run.creators;
  CollectionWorkers<TitleExport> workers(
      prog.files(), prog.inv.keepEqualEntriesApart, kReadBlockBytes, directory, LoadingThreads(),
      [&prog, &creators](const TitleRecord& title, CollectionReader& reader, TitleExport& out) {
        // One gathering of records per thread, reused title after title.
        thread_local TitleRecords records;
        PrepareTitleExport(prog.ExportedTitleNumber(title.titleNumber), title, reader, records,
                           creators, out);
      });
  BufferedFileWriter& titles = run.files.titles;
  // Every title of the directory, which is in name order: a range test from
  // the first to the last name could only leave titles out.
  for (const TitleRecord& title : directory) {
    // The title's stored totals are not read: nothing exported depends on
    // them.
    const TitleExport& prepared = workers.Next();
    ++run.counters.titlesWritten;
    const std::string_view name = title.name.view();
    const uint32_t exported = prog.ExportedTitleNumber(title.titleNumber);
    const DescriptionLines& lines = prepared.description;

    // Over the limit the report comes before the title's entries.
    std::optional<ExportDescription> cut;
    if (DescriptionLength(lines) > kDescriptionLimit) {
      cut = PrepareDescription(lines);
      ReportTruncation(run, name, *cut);
    }

    run.counters.entriesProcessed += ExportTitleIssues(run, name, prepared);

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
