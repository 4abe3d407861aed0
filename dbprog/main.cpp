// norvaprg: the database program of the inventory system.
#include <string>

#include "dbprog/looks.h"
#include "dbprog/main_menu.h"
#include "dbprog/program.h"
#include "dbprog/startup_step.h"
#include "help/help.h"
#include "screen/program.h"
#include "screen/program_info.h"
#include "screen/screen.h"
#include "startup/printer.h"
#include "store/dos_path.h"
#include "store/fs.h"

namespace {

constexpr norva::ProgramInfo kInfo{
    .name = "norvaprg",
    .purpose =
        "The database program of the Norva Inventory System: titles and issues of a\n"
        "comic-book collection, their totals, statistics and reports.",
    .usage = "[ANY [/SKIP | TEST]]",
    .details =
        "  /SKIP  (second argument) take the first remembered data directory\n"
        "  TEST   (second argument) no low-memory warning\n"
        "Start it in the program directory, where CONFIG.NRV and the help files are.",
    .version = norva::kVersion,
};

}  // namespace

int main(int argc, char** argv) {
  if (auto code = norva::AnswerInfoOption(kInfo, argc, argv)) return *code;
  return norva::RunScreenProgram({}, [&](norva::Screen& screen) {
    norva::FileSystem& fs = *norva::PosixFileSystem();
    const std::string programDir = norva::CurrentDirectory();
    norva::DosPaths paths(fs, norva::DriveMapFromEnvironment(), programDir);
    norva::PrinterPorts printer(fs, programDir);
    norva::Help help(screen, fs, programDir);
    help.SetPrinter(&printer);

    norva::DbProgram prog(screen, help, paths, printer);
    prog.args.assign(argv, argv + argc);
    prog.startRows = screen.Rows();
    prog.noConfirmMode = 'N';

    norva::DatabaseStartup(prog);
    norva::MainMenu(prog);
    norva::DatabaseShutdown(prog);
    return 0;
  });
}
