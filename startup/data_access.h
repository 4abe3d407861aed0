// A program's hold on its data directory: the lock that keeps a second
// program out, and the roll-back of a save that an earlier run left
// unfinished. Every program that works on a data directory calls
// OpenDataDirectory once it knows the directory and before it reads
// anything there, and keeps the result until it ends.
#pragma once

#include <memory>
#include <string>

#include "store/dos_path.h"
#include "store/fs.h"

namespace norva {

// kWrite: programs that may write (exclusive lock); kRead: the export and
// the check tool (shared lock: they may run beside each other).
enum class DataAccess { kWrite, kRead };

struct DataDirectoryHold {
  std::shared_ptr<DirectoryLock> lock;
  // One line saying that an unfinished save was rolled back; "" otherwise.
  std::string notice;
};

// The line a refused start-up ends with.
std::string DataDirectoryInUseLine(const std::string& dataPath);

// Locks the data directory and rolls back an unfinished save. Another
// program holding the directory ends the start-up: ProgramExit(1,
// DataDirectoryInUseLine(dataPath)). A reader that finds a journal rolls it
// back only when no other reader is there, and is refused otherwise.
DataDirectoryHold OpenDataDirectory(const DataFiles& data, DataAccess access);

}  // namespace norva
