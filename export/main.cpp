// nvx_expo: the export utility of the inventory system.
#include "export/export_run.h"
#include "export/export_startup.h"
#include "export/program.h"
#include "screen/program.h"
#include "screen/program_info.h"
#include "screen/screen.h"
#include "startup/free_memory.h"
#include "startup/program_services.h"
#include "store/fs.h"

namespace {

// The places are fixed: TEST given alone is the first argument, and the low-memory warning stays
// on.
constexpr norva::ProgramInfo kInfo{
    .name = "nvx_expo",
    .purpose =
        "The export utility of the Norva Inventory System: writes a data directory's\n"
        "inventory into titles.txt, issues.txt, artist.txt, authors.txt and errors.txt.",
    .usage = "[DARLO [/SKIP | TEST]]",
    .details =
        "  DARLO  (first argument) title numbers exported as stored, not plus 2000\n"
        "  /SKIP  (second argument) take the first remembered data directory\n"
        "  TEST   (second argument) no low-memory warning",
    .version = "1.05",
};

}  // namespace

int main(int argc, char** argv) {
  // Answered before the screen program starts; the code returned becomes the exit code.
  if (auto code = norva::AnswerInfoOption(kInfo, argc, argv)) return *code;
  return norva::RunScreenProgram({}, [&](norva::Screen& screen) {
    norva::ProgramServices base(screen, *norva::PosixFileSystem());

    // prog keeps references to the help and paths in base, so base is declared first and destroyed
    // last.
    norva::ExportProgram prog(screen, base.help, base.paths);
    // The program name stays at index 0, which puts DARLO at 1 and TEST at 2, where the switches
    // look.
    prog.args.assign(argv, argv + argc);
    prog.freeMemory = norva::ProgramFreeMemory;

    // A ProgramExit thrown in here leaves the whole function, so the export never runs on data
    // that was not loaded.
    norva::ExportStartup(prog);
    // White on black, a clear screen, then the run.
    screen.Clear(norva::Attr(norva::kWhite, norva::kBlack));
    norva::RunExport(prog);
    return 0;
  });
}
