// nvx_expo: the export utility of the inventory system.
#include <unistd.h>

#include <cerrno>
#include <string>

#include "export/export_run.h"
#include "export/export_startup.h"
#include "export/program.h"
#include "help/help.h"
#include "screen/program.h"
#include "screen/screen.h"
#include "startup/free_memory.h"
#include "startup/printer.h"
#include "store/dos_path.h"
#include "store/fs.h"
#include "store/runtime_error.h"

namespace {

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
  return norva::RunScreenProgram({}, [&](norva::Screen& screen) {
    norva::FileSystem& fs = *norva::PosixFileSystem();
    const std::string programDir = CurrentDirectory();
    norva::DosPaths paths(fs, norva::DriveMapFromEnvironment(), programDir);
    norva::PrinterPorts printer(fs, programDir);
    norva::Help help(screen, fs, programDir);
    help.SetPrinter(&printer);

    norva::ExportProgram prog(screen, help, paths);
    prog.args.assign(argv, argv + argc);
    prog.freeMemory = norva::ProgramFreeMemory;

    norva::ExportStartup(prog);
    // White on black, a clear screen, then the run.
    screen.Clear(norva::Attr(norva::kWhite, norva::kBlack));
    norva::RunExport(prog);
    return 0;
  });
}
