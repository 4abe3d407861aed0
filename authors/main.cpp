// nvx_edit: the authors editor, which corrects and adds creator names in the
// master file (program directory) and the personal file (data directory).
#include <cstring>
#include <string>

#include "authors/editor.h"
#include "authors/password_change.h"
#include "authors/settings.h"
#include "screen/program.h"
#include "screen/program_info.h"
#include "screen/screen.h"
#include "store/dos_path.h"
#include "store/fs.h"

namespace {

// Information options are answered before a screen is started. A normal run then passes one Editor
// through start-up, editing, saving and listing: start-up sets the data path and fills the list
// the other steps use, and edited names stay in memory until SaveCreatorFiles. The password switch
// leaves before all four steps, so it asks for no data directory.
constexpr norva::ProgramInfo kInfo{
    .name = "nvx_edit",
    .purpose =
        "The authors editor of the Norva Inventory System: corrects and adds creator\n"
        "names in MST_AUTH.NRV and a data directory's AUTHORS.NRV, merges another\n"
        "creator file and lists all names.",
    .usage = "[--master-password]",
    .details = "  --master-password  change the password that guards the master list",
    .version = "1.86",
};

}  // namespace

int main(int argc, char** argv) {
  if (auto code = norva::AnswerInfoOption(kInfo, argc, argv)) return *code;
  // Only the first argument is compared; the switch in a later place has no effect.
  const bool changePassword = argc > 1 && std::strcmp(argv[1], norva::kMasterPasswordSwitch) == 0;
  return norva::RunScreenProgram({}, [&](norva::Screen& screen) {
    // Declared before the Editor, which keeps a reference to it.
    norva::DosPaths paths(*norva::PosixFileSystem(), norva::DriveMapFromEnvironment(),
                          norva::CurrentDirectory());
    norva::Editor ed(screen, paths, norva::LoadEditorSettings(paths));
    if (changePassword) return norva::RunMasterPasswordChange(ed);
    norva::RunEditorStartup(ed);
    norva::RunMainLoop(ed);
    norva::SaveCreatorFiles(ed);
    norva::RunListing(ed);
    return 0;
  });
}
