/*
 * Takes the program from its arguments to loaded data. ExportStartup gives the shared start-up its
 * banner, moves what that settled into prog, and only then calls LoadExportData, which finds its
 * files through the data path just stored.
 */
#include "export/export_startup.h"

#include "help/topics.h"
#include "screen/program.h"
#include "startup/config_file.h"
#include "startup/free_memory.h"

namespace norva {

void ShowExportBanner(StartupContext& ctx) {
  Screen& screen = ctx.screen;
  screen.SetCursorShape(CursorShape::kHidden);
  DrawBannerPattern(screen, ctx.random, 226);
  const Attr box(kYellow, kBlack);
  screen.Fill(14, 9, 66, 15, ' ', box);
  screen.Box(14, 9, 66, 15, 3, box);
  screen.WriteCentred(11, kExportBannerText, Attr(kWhite, kBlack));
  screen.SetCursorShape(CursorShape::kNormal);
}

void LoadExportData(ExportProgram& prog) {
  // With no freeMemory function set, the check is passed over like with the switch.
  if (!prog.TestSwitch() && prog.freeMemory && prog.freeMemory() < kLowMemoryWarningBytes) {
    prog.screen.WarningBeep();
    prog.help.ShowTopic(kTopicLowMemory);
  }
  const DataFiles files = prog.files();
  // The creators come first, so a missing master file ends the program before the directory is
  // read.
  if (LoadCreatorNames(files, prog.creators).masterMissing) {
    prog.screen.WarningBeep();
    prog.screen.WarningBeep();
    prog.help.ShowTopic(kTopicMasterFileMissing);
    prog.screen.SetCursorShape(CursorShape::kNormal);
    throw ProgramExit(kExitRefused, "");
  }
  LoadDirectory(files, prog.inv);
}

void ExportStartup(ExportProgram& prog) {
  StartupContext ctx{prog.screen, &prog.help, prog.paths, TodayDateNumber(), DefaultRandom()};
  StartupOptions options;
  // These pointers lead into the strings of prog.args, which must stay unchanged while argv is in
  // use.
  std::vector<const char*> argv;
  for (const std::string& a : prog.args) argv.push_back(a.c_str());
  options.skipList = SkipListRequested(static_cast<int>(argv.size()), argv.data());
  options.showBanner = ShowExportBanner;
  // The export only reads: other readers may share the directory.
  options.access = DataAccess::kRead;
  StartupResult result = RunStartup(ctx, options);
  prog.dataPath = result.dataPath;
  // Moved into prog so that the hold outlasts result, which ends with this function.
  prog.dataHold = std::move(result.hold);
  prog.pointer = result.pointer;
  prog.inv.keepEqualEntriesApart = prog.pointer.KeepEqualEntriesApart == 'S';
  LoadExportData(prog);
  result.loadingWindow.reset();
}

}  // namespace norva
