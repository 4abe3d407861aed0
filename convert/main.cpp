// nvxconv3: converts a data directory of the previous generation's files
// into the current inventory files.

#include <string>

#include "convert/memory_check.h"
#include "convert/run.h"
#include "screen/program.h"
#include "screen/program_info.h"
#include "screen/screen.h"
#include "startup/config_file.h"
#include "startup/free_memory.h"
#include "startup/startup.h"
#include "store/dos_path.h"
#include "store/fs.h"
#include "store/runtime_error.h"

namespace {

constexpr norva::ProgramInfo kInfo{
    .name = "nvxconv3",
    .purpose =
        "The data converter of the Norva Inventory System: turns a data directory's\n"
        "version 2 files MAIN.NRV and TITLESV2.NRV into the current inventory files.",
    .usage = "",
    .details = "Make a backup of the data directory first (the menu's Backup database).",
    .version = "3.19",
};

}  // namespace

int main(int argc, char** argv) {
  if (auto code = norva::AnswerInfoOption(kInfo, argc, argv)) return *code;
  return norva::RunScreenProgram({}, [](norva::Screen& screen) {
    norva::FileSystem& fs = *norva::PosixFileSystem();
    norva::DosPaths paths(fs, norva::DriveMapFromEnvironment(), norva::CurrentDirectory());
    norva::StartupContext ctx{screen, nullptr, paths, norva::TodayDateNumber(),
                              norva::DefaultRandom()};
    norva::ConverterStartupResult start = norva::RunConverterStartup(ctx);
    // The reference is taken right before the check, so a normal start never
    // warns; the check is there for a run that starts short of memory.
    const uint64_t reference = norva::ProgramFreeMemory();
    norva::LowMemoryCheck(screen, reference, norva::ProgramFreeMemory());
    start.loadingWindow.reset();
    return norva::RunConversion(screen, paths, &start.pointer);
  });
}
