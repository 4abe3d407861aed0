/*
 * Locks the data directory and, under that lock, rolls back a save journal found there.
 * OpenDataDirectory takes a shared or exclusive lock by access mode, rolls back only while the
 * lock is exclusive, and hands lock and notice to the caller, whose hold lasts as long as a copy
 * of the lock is kept.
 */
#include "startup/data_access.h"

#include "screen/program.h"
#include "startup/startup.h"
#include "store/runtime_error.h"
#include "store/save.h"

namespace norva {
namespace {

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // A slash at 0 is the root itself: "/a" gives "/", where substr would give an empty name; "/d/a"
  // gives "/d".
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string DataDirectoryInUseLine(const std::string& dataPath) {
  return "Data directory " + dataPath + " is in use by another program\n";
}

DataDirectoryHold OpenDataDirectory(const DataFiles& data, DataAccess access) {
  FileSystem& fs = data.fs();
  const std::string dir = DirectoryOf(data.HostPath(kSaveJournalFile));
  const bool exclusive = access == DataAccess::kWrite;
  std::unique_ptr<DirectoryLock> lock;
  IoCode c = fs.LockDirectory(dir, exclusive, &lock);
  if (c == kErrAccessDenied)
    throw ProgramExit(kExitRefused, DataDirectoryInUseLine(data.dataPath()));
  if (c != 0) throw RuntimeError(c, "lock " + data.dataPath());
  DataDirectoryHold hold;
  if (SaveJournalPresent(fs, dir)) {
    // Rolling back writes: a reader does it only when it is alone.
    if (!exclusive && !lock->Convert(true))
      throw ProgramExit(kExitRefused, DataDirectoryInUseLine(data.dataPath()));
    hold.notice = RollBackSaveJournal(fs, dir);
    if (!exclusive) lock->Convert(false);
  }
  hold.lock = std::move(lock);
  return hold;
}

}  // namespace norva
