/*
 * Builds the members in declaration order, since paths, printer and help all take the programDir
 * read first.
 */
#include "startup/program_services.h"

namespace norva {

ProgramServices::ProgramServices(Screen& screen, FileSystem& fs_)
    : fs(fs_),
      programDir(CurrentDirectory()),
      paths(fs_, DriveMapFromEnvironment(), programDir),
      printer(fs_, programDir),
      help(screen, fs_, programDir) {
  help.SetPrinter(&printer);
}

}  // namespace norva
