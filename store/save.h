// Whole saves: a save changes several files, and after a failure or a crash
// at any point the files hold either everything it wrote or nothing of it.
//
// Use, from any program:
//
//   {
//     Save save(files);              // files: DataFiles of the data directory
//     WriteTitleIssues(files, inv);  // every write through files.fs() or
//     RewriteDirectory(files, inv);  // paths.fs() joins the save
//     save.Commit();                 // durable; the journal is gone
//   }
//
// An exception before Commit rolls the changes back at once where it can;
// otherwise the journal stays and the next start-up rolls it back
// (RecoverDataDirectory, called by the shared start-up). Saves nest: an
// inner Save joins the outer one and only the outermost Commit ends the
// save. SIGTERM, SIGHUP and SIGINT wait until the outermost save has ended.
//
// How: every DosPaths hands out a JournaledFileSystem over the real one.
// While a save runs, in-place writes are held in memory (reads through the
// same file system see them) until the save's next change of another kind
// or its end. Then, in one step, the original length of every file touched
// (or that it did not exist) and the original bytes of every part about to
// change go to the journal file in the data directory, which is synced once
// (and, when it is new, the directory with it) before any of the held
// writes are made, each run of adjacent bytes with one write. Truncations,
// creations, renames and removals are changes of that other kind: they are
// made right after such a step. Commit makes the held writes the same way,
// syncs every file the save changed once and the directories whose entries
// changed once, then removes the journal and syncs the directory. A failed
// sync is never retried: the save is over and the error ends the program.
// Whole-file replacements (temporary file, sync, rename) join the same save.
// Files of a save may be written from several threads at once; the save
// begins and ends on one while no other writes.
#pragma once

#include <signal.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "store/dos_path.h"
#include "store/fs.h"

namespace norva {

// The journal's name in the data directory, as the programs spell names.
inline constexpr std::string_view kSaveJournalFile = "\\nvx_save.jnl";

class JournaledFileSystem : public FileSystem {
 public:
  explicit JournaledFileSystem(FileSystem& base);
  ~JournaledFileSystem() override;

  FileSystem& base() { return *base_; }
  bool saving() const { return depth_ > 0 && enabled_; }
  // Off only to measure what the journal costs (bench/): saves then change
  // the files without it, as they did before.
  void SetJournalEnabled(bool on) { enabled_ = on; }

  // The save's steps; see Save, which is the way to use them.
  void Begin(const std::string& directory);
  void Commit();
  void Abandon() noexcept;

  IoCode Open(const std::string& path, OpenMode mode, std::unique_ptr<RandomFile>* file) override;
  IoCode Create(const std::string& path, std::unique_ptr<RandomFile>* file) override;
  // Outside a save as the file system underneath does it; in one, Create.
  IoCode Recreate(const std::string& path, std::unique_ptr<RandomFile>* file,
                  std::unique_ptr<RandomFile>* old) override;
  bool Exists(const std::string& path) override { return base_->Exists(path); }
  bool IsDirectory(const std::string& path) override { return base_->IsDirectory(path); }
  IoCode Rename(const std::string& from, const std::string& to) override;
  IoCode Remove(const std::string& path) override;
  IoCode MakeDirectory(const std::string& path) override { return base_->MakeDirectory(path); }
  IoCode ListDirectory(const std::string& path, std::vector<DirEntry>* entries) override {
    return base_->ListDirectory(path, entries);
  }
  IoCode FreeSpace(const std::string& path, uint64_t* bytes) override {
    return base_->FreeSpace(path, bytes);
  }
  IoCode SyncDirectory(const std::string& path) override { return base_->SyncDirectory(path); }
  IoCode RealPath(const std::string& path, std::string* real) override {
    return base_->RealPath(path, real);
  }
  IoCode LockDirectory(const std::string& path, bool exclusive,
                       std::unique_ptr<DirectoryLock>* lock) override {
    return base_->LockDirectory(path, exclusive, lock);
  }

  IoCode WillReplace(const std::string& path) override;
  // Notes files the save is about to change in one journal step instead of
  // one each at their first creation, rename or removal (a file created
  // anew needs nothing but that it did not exist). Outside a save it does
  // nothing.
  IoCode Expect(const std::vector<std::string>& paths);

  // For the open files of a save; `open` is the file underneath, or null.
  IoCode Write(const std::string& path, RandomFile* open, uint64_t offset, const void* buf,
               size_t n);
  IoCode Truncate(const std::string& path, RandomFile* open, uint64_t size);
  IoCode SyncFile(const std::string& path, RandomFile* open);
  // Reads with the held writes laid over what the file underneath holds.
  IoCode Read(const std::string& path, RandomFile* open, uint64_t offset, void* buf, size_t n,
              size_t* got);
  IoCode Size(const std::string& path, RandomFile* open, uint64_t* size);

 private:
  struct FileState {
    bool existed = false;
    uint64_t length = 0;
    std::map<uint64_t, uint64_t> saved;  // start -> end, disjoint, in the journal
    bool needsSync = false;
    std::map<uint64_t, std::vector<uint8_t>> held;  // start -> bytes, disjoint, not adjacent
    uint64_t heldEnd = 0;
  };
  FileState* Note(const std::string& path, RandomFile* open, IoCode* code);
  bool Unsaved(const FileState& st, uint64_t from, uint64_t to) const;
  IoCode SaveRange(FileState& st, const std::string& path, RandomFile* open, uint64_t from,
                   uint64_t to);
  IoCode ProtectWhole(const std::string& path);
  void Hold(FileState& st, uint64_t offset, const uint8_t* bytes, size_t n);
  IoCode Settle(std::string* failed = nullptr);
  IoCode SyncNow(const std::string& path);
  IoCode Harden();
  void Append(uint8_t kind, const std::vector<uint8_t>& payload);
  std::string StoredName(const std::string& path) const;
  void EndSave() noexcept;

  FileSystem* base_;
  std::mutex lock_;  // over everything below but depth_ and enabled_
  int depth_ = 0;
  bool enabled_ = true;
  bool broken_ = false;  // a journal sync or a held write failed: nothing more may change
  std::string directory_;
  std::string journalPath_;
  std::unique_ptr<RandomFile> journal_;
  uint64_t journalSize_ = 0;
  std::vector<uint8_t> pending_;  // records not yet in the journal file
  std::map<std::string, FileState> files_;
  std::set<std::string> directories_;  // entries changed: synced at commit
  uint64_t heldBytes_ = 0;
  sigset_t heldSignals_{};
};

// One save; see the file comment.
class Save {
 public:
  explicit Save(const DataFiles& files);
  ~Save();
  Save(const Save&) = delete;
  Save& operator=(const Save&) = delete;
  void Commit();

 private:
  JournaledFileSystem* fs_;
  bool ended_ = false;
};

// Rolls back the journal of an unfinished save in `directory` (a host path)
// through `fs` (the real file system), removes it, and returns the one line
// that says so; "" when there is none. A program calls it holding the
// directory's exclusive lock, before it reads anything there.
std::string RollBackSaveJournal(FileSystem& fs, const std::string& directory);

// True when `directory` holds the journal of an unfinished save.
bool SaveJournalPresent(FileSystem& fs, const std::string& directory);

}  // namespace norva
