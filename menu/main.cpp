// nvxmenu: the program menu that starts the system's programs.
#include <string>

#include "menu/program_menu.h"
#include "screen/program.h"
#include "screen/program_info.h"
#include "store/fs.h"

namespace {

constexpr norva::ProgramInfo kInfo{
    .name = "nvxmenu",
    .purpose =
        "The program menu of the Norva Inventory System: starts the database program,\n"
        "the authors editor, the converter, the export utility, the manual and the\n"
        "backup from the load path, and remembers the load path in NVXMENU.NRV.",
    .usage = "",
    .details =
        "Keys: F1 to F10 choose an entry at once; the cursor keys and Enter choose\n"
        "the highlighted one; Esc moves to \"Exit/Quit program\".",
    .version = "3.89",
};

}  // namespace

int main(int argc, char** argv) {
  // A code here means the command line has been answered, so the program exits without starting
  // the screen.
  if (auto code = norva::AnswerInfoOption(kInfo, argc, argv)) return *code;
  return norva::RunScreenProgram({}, [&](norva::Screen& screen) {
    norva::DosPaths paths(*norva::PosixFileSystem(), norva::DriveMapFromEnvironment(),
                          norva::CurrentDirectory("current directory"));
    // MenuProgram holds references to the screen and to paths, so paths is declared first and
    // outlives it. The settings are its own copy, loaded before any pass can change the current
    // directory.
    norva::MenuProgram prog{screen, norva::PosixMenuHost(), paths, norva::LoadMenuSettings(paths)};
    norva::RunProgramMenu(prog);
    return 0;
  });
}
