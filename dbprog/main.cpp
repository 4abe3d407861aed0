// norvaprg: the database program of the inventory system.
#include "dbprog/looks.h"
#include "dbprog/main_menu.h"
#include "dbprog/program.h"
#include "dbprog/startup_step.h"
#include "screen/program.h"
#include "screen/program_info.h"
#include "startup/program_services.h"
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
  // When AnswerInfoOption has dealt with the arguments itself, its code becomes the exit status
  // and RunScreenProgram is not reached.
  if (auto code = norva::AnswerInfoOption(kInfo, argc, argv)) return *code;
  return norva::RunScreenProgram({}, [&](norva::Screen& screen) {
    norva::ProgramServices base(screen, *norva::PosixFileSystem());

    // prog keeps references to the help, paths and printer of base, so base must be declared
    // first: locals are destroyed in reverse order.
    norva::DbProgram prog(screen, base.help, base.paths, base.printer);
    // The program name takes index 0, so the second argument is args[2], where TestSwitch looks
    // for "TEST".
    prog.args.assign(argv, argv + argc);
    prog.noConfirmMode = 'N';

    // The order matters: the menu works on the state in prog, and the shutdown waits until
    // MainMenu returns.
    norva::DatabaseStartup(prog);
    norva::MainMenu(prog);
    norva::DatabaseShutdown(prog);
    return 0;
  });
}
