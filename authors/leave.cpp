// Leaving the editor: both creator files written as one change, then the
// listing and the closing prompts.
#include <string>
#include <vector>

#include "authors/editor.h"
#include "authors/looks.h"
#include "authors/prompts.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "store/replace_together.h"
#include "store/save.h"

namespace norva {

// Both steps work from the list in memory. SaveCreatorFiles writes the personal file on each call;
// the master file joins it only after a master change and a yes. A no removes nothing from the
// list, so RunListing still shows names that did not reach the master file.
void SaveCreatorFiles(Editor& ed) {
  Screen& s = ed.screen;
  bool writeMaster = false;
  if (ed.masterChanged) {
    s.Clear(LooksOf(s).text);
    s.Write(1, 1, "** Changes have been made to master file**", LooksOf(s).bright);
    writeMaster = AskYesNoLine(s, 1, 3, "Do you want to update the MASTER file? ", false);
  }
  DataFiles files = ed.files();
  std::vector<WholeFileWrite> writes;
  writes.push_back({CreatorWritePath(files, CreatorFile::kPersonal),
                    CreatorWriteName(files, CreatorFile::kPersonal),
                    CreatorFileBytes(ed.list, CreatorFile::kPersonal)});
  if (writeMaster) {
    writes.push_back({CreatorWritePath(files, CreatorFile::kMaster),
                      CreatorWriteName(files, CreatorFile::kMaster),
                      CreatorFileBytes(ed.list, CreatorFile::kMaster)});
  }
  // The journal makes the pair whole also across a crash between the renames.
  Save save(files);
  ReplaceFilesTogether(files.fs(), writes);
  // An exception from the replacement skips this call, so the save then ends uncommitted.
  save.Commit();
}

void RunListing(Editor& ed) {
  Screen& s = ed.screen;
  s.Clear(LooksOf(s).text);
  bool show = AskYesNoLine(s, 1, 1, "Display author listing to screen? ", false);
  // Entries 1 and 2 are the pick list's fixed lines, not creators, so they stay ahead of the
  // sorted range.
  SortCreators(ed.list, 3, ed.list.Count());
  Console out(s, LooksOf(s).text);
  out.GoTo(1, 2);
  const int page = ed.Rows() - 3;
  if (show) {
    for (uint16_t i = 3; i <= ed.list.Count(); ++i) {
      const CreatorEntry& e = ed.list.entry(i);
      std::string number = std::to_string(e.number);
      out.WriteLine(std::string(number.size() < 4 ? 4 - number.size() : 0, ' ') + number + " = " +
                    e.name.str());
      // With 25 rows page is 22: the first stop follows entry 22, the twentieth name since i
      // starts at 3; later stops come every 22 names.
      if (i % page == 0) ShowSpacePrompt(ed);
    }
  }
  out.WriteLine();
  out.WriteLine();
  out.WriteLine("Total of " + std::to_string(ed.list.Count() - 2) + " author entries.");
  ShowSpacePrompt(ed);
  ShowEscPrompt(ed);
  if (ed.bigScreen) s.SetRows(25);
}

}  // namespace norva
