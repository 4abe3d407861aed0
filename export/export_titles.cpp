#include "export/description.h"
#include "export/export_run.h"
#include "store/read_cache_fs.h"

namespace norva {

void ExportTitles(ExportRun& run) {
  ExportProgram& prog = run.prog;
  Inventory& inv = run.title;
  // The inventory is only read here, title after title from the same files:
  // they are looked up and opened once, and read through windows in memory.
  ReadCachingFileSystem cache(prog.paths.fs());
  const DosPaths paths(cache, prog.paths.driveMap(), prog.paths.currentDirectory());
  const DataFiles files(paths, prog.dataPath);
  // Every title of the directory, which is in name order: a range test from
  // the first to the last name could only leave titles out.
  for (const TitleRecord& title : prog.inv.directory) {
    // The title is loaded through a directory of its own: looking its heads
    // up in the whole directory would cost a pass over it for every title.
    inv.directory.Clear();
    inv.directory.Append(title);
    // The title's stored totals are not read: the load below computes them
    // anew, and nothing exported depends on them.
    inv.current.number = title.titleNumber;
    LoadTitleIssues(files, inv);
    ++run.counters.titlesWritten;

    const std::string_view name = title.name.view();
    const ExportDescription d = PrepareDescription(inv.description);
    if (d.truncated) {
      ++run.counters.errorFlagged;
      std::string line = "TRUNCATED TITLE DESC: ";
      line += name;
      run.files.errors.WriteLine(line);
      for (const std::string& l : d.lines) run.files.errors.WriteLine(l);
      run.console.WriteLine("---------> Partial truncation of title description");
      run.console.WriteLine();
    }

    const uint32_t exported = prog.ExportedTitleNumber(title.titleNumber);
    run.entries.assign(inv.issues.begin(), inv.issues.end());
    run.counters.entriesProcessed += ExportTitleIssues(run, exported, name, run.entries);

    run.row.clear();
    AppendTitleRow(run.row, exported, name, d.joined);
    run.files.titles.WriteLine(run.row);

    if (run.aborted || CheckPause(run)) break;
  }
}

}  // namespace norva
