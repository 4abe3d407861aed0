/*
 * Brings the database program from its arguments to a loaded inventory. DatabaseStartup runs the
 * shared start-up, copies its results into prog and then has LoadDatabase read the data files.
 * That order is needed because LoadDatabase takes both the files and the pointer settings from
 * prog.
 */
#include "dbprog/startup_step.h"

#include <string>
#include <vector>

#include "dbprog/looks.h"
#include "help/help.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "startup/config_file.h"
#include "startup/startup.h"

namespace norva {
namespace {

void ShowBanner(StartupContext& ctx) {
  Screen& screen = ctx.screen;
  screen.SetCursorShape(CursorShape::kHidden);
  DrawBannerPattern(screen, ctx.random, 226);
  const Attr box(kYellow, kBlack);
  screen.Fill(14, 9, 66, 15, ' ', box);
  screen.Box(14, 9, 66, 15, 3, box);
  screen.WriteCentred(11, SystemTitle(), Attr(kWhite, kBlack));
  screen.WriteCentred(13, "Comic book inventory", Attr(kLightGrey, kBlack));
  screen.SetCursorShape(CursorShape::kNormal);
}

}  // namespace

bool LoadDatabase(DbProgram& prog) {
  const DataFiles files = prog.files();
  LoadDirectory(files, prog.inv);
  prog.inv.keepEqualEntriesApart = prog.pointer.KeepEqualEntriesApart == 'S';
  return !LoadCreatorNames(files, prog.creators).masterMissing;
}

void DatabaseStartup(DbProgram& prog) {
  prog.noConfirmMode = 'N';
  StartupContext ctx{prog.screen, &prog.help, prog.paths, TodayDateNumber(), DefaultRandom()};
  StartupOptions options;
  std::vector<const char*> argv;
  // argv borrows the strings of prog.args, which must stay unchanged while the pointers are in
  // use.
  for (const std::string& a : prog.args) argv.push_back(a.c_str());
  options.skipList = SkipListRequested(static_cast<int>(argv.size()), argv.data());
  options.showBanner = ShowBanner;
  StartupResult result = RunStartup(ctx, options);
  prog.dataPath = result.dataPath;
  // The hold is moved out of result, which ends with this function, so that it lives on in prog.
  prog.dataHold = std::move(result.hold);
  prog.pointer = result.pointer;
  const bool masterFound = LoadDatabase(prog);
  // The loading window stays up during the load and goes before a help topic may be shown.
  result.loadingWindow.reset();
  if (!masterFound) {
    // The master list is only a convenience: say so, and go on with the
    // names of the personal file.
    prog.screen.WarningBeep();
    prog.help.ShowTopic(kTopicMasterFileMissing);
  }
  prog.printer.printerPort = 1;
}

void DatabaseShutdown(DbProgram& prog) {
  // Everything is written when it is changed; only the screen is left.
  prog.screen.SetCursorShape(CursorShape::kNormal);
}

}  // namespace norva
