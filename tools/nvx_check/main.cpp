/*
 * Turns the command line into options and one data directory, then runs the check while holding a
 * shared lock on that directory. The report and directory errors go to stdout, usage errors to
 * stderr. Exit status is 0 for no errors, 1 for errors found and 2 when the check could not run or
 * finish.
 */
#include <unistd.h>

#include <climits>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "store/dos_path.h"
#include "store/runtime_error.h"
#include "tools/nvx_check/check.h"

int main(int argc, char** argv) {
  norva::CheckOptions options;
  std::string dataPath;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << norva::kCheckUsage;
      return 0;
    }
    if (arg == "--quiet" || arg == "-q") {
      options.listEntries = false;
    } else if (dataPath.empty() && !arg.empty() && arg[0] != '-') {
      // A second path fails the dataPath.empty() test and ends in the usage branch, as does an
      // unknown option.
      dataPath = arg;
    } else {
      std::cerr << norva::kCheckUsage;
      return 2;
    }
  }
  if (dataPath.empty()) {
    std::cerr << norva::kCheckUsage;
    return 2;
  }
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) std::strcpy(cwd, "/");
  norva::FileSystem& fs = *norva::PosixFileSystem();
  norva::DosPaths paths(fs, norva::DriveMapFromEnvironment(), cwd);
  norva::DataFiles files(paths, dataPath);
  if (!fs.IsDirectory(paths.Resolve(dataPath))) {
    std::cout << "ERROR data directory not found: " << dataPath << "\n";
    return 2;
  }
  // Shared: other readers may look at the directory too, but not a program
  // in the middle of writing it.
  std::unique_ptr<norva::DirectoryLock> lock;
  if (fs.LockDirectory(paths.Resolve(dataPath), false, &lock) != 0) {
    std::cout << "ERROR data directory " << dataPath << " is in use by another program\n";
    return 2;
  }
  try {
    int errors = norva::CheckDataDirectory(files, std::cout, options);
    // Returning the count itself would mislead: an exit status keeps only its low 8 bits, so 256
    // errors would read as 0.
    return errors == 0 ? 0 : 1;
  } catch (const norva::RuntimeError& e) {
    std::cout << e.what() << "\n";
    return 2;
  }
}
