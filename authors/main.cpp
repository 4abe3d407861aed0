// nvx_edit: the authors editor, which corrects and adds creator names in the
// master file (program directory) and the personal file (data directory).
#include <unistd.h>

#include <cerrno>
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
#include "store/runtime_error.h"

namespace {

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

std::string CurrentDirectory() {
  std::string dir(4096, '\0');
  if (getcwd(dir.data(), dir.size()) == nullptr) {
    throw norva::RuntimeError(norva::DosCodeFromErrno(errno), "program directory");
  }
  dir.resize(dir.find('\0'));
  return dir;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto code = norva::AnswerInfoOption(kInfo, argc, argv)) return *code;
  const bool changePassword = argc > 1 && std::strcmp(argv[1], norva::kMasterPasswordSwitch) == 0;
  return norva::RunScreenProgram({}, [&](norva::Screen& screen) {
    norva::DosPaths paths(*norva::PosixFileSystem(), norva::DriveMapFromEnvironment(),
                          CurrentDirectory());
    norva::Editor ed(screen, paths, norva::LoadEditorSettings(paths));
    if (changePassword) return norva::RunMasterPasswordChange(ed);
    norva::RunEditorStartup(ed);
    norva::RunMainLoop(ed);
    norva::SaveCreatorFiles(ed);
    norva::RunListing(ed);
    return 0;
  });
}
