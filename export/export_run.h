// One export of the whole inventory: the run of the driver (range lines,
// export directory, the five files, the title loop, the authors file, the
// summary) and what its steps share while it runs.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "export/creator_rows.h"
#include "export/output_files.h"
#include "export/program.h"
#include "export/title_export.h"
#include "screen/buffered_console.h"
#include "screen/pacer.h"

namespace norva {

// All 32-bit and 0 before the first title.
struct ExportCounters {
  uint32_t titlesWritten = 0;
  uint32_t entriesProcessed = 0;
  uint32_t artistRowsWritten = 0;
  uint32_t copiesWritten = 0;
  uint32_t gimmickConversions = 0;
  uint32_t errorFlagged = 0;
};

struct ExportRun {
  ExportRun(ExportProgram& prog, const std::string& exportDirectory);

  ExportProgram& prog;
  ExportFiles files;
  BufferedConsole console;
  CreatorLookup creators;
  ExportCounters counters;
  // Drawing and the look at the keyboard, both at most 25 times a second.
  Pacer tick;
  // CheckPause has reported an abort; nothing more is checked or exported.
  bool aborted = false;
  std::string row;  // reused for every authors row
};

// The run from the range lines to the closed files and the Esc prompt.
void RunExport(ExportProgram& prog);

// The export-directory question: DataPath offered cut to the field's 30
// characters; Esc keeps the whole DataPath.
std::string AskExportDirectory(ExportProgram& prog);

// The title loop over a created set of files, the authors file and the
// summary on the screen (the files are left open).
void ExportTitles(ExportRun& run);
void ExportAuthors(ExportRun& run);
void ShowSummary(ExportRun& run);

// The issue entries of one title in list order, as prepared: their rows,
// reports and progress marks, up to an abort. Returns the number of entries
// processed.
uint32_t ExportTitleIssues(ExportRun& run, std::string_view titleName, const TitleExport& t);

// The pause and abort check: true when the user has aborted the export.
// The keyboard is looked at when the run's tick is due, together with
// drawing what was written; it never waits when no key has been pressed.
bool CheckPause(ExportRun& run);
// What CheckPause does when the tick is due: the drawing and the look at
// the keyboard.
bool CheckKeys(ExportRun& run);

}  // namespace norva
