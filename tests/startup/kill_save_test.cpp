// A real process killed with SIGKILL in the middle of a save, on the real
// file system: the next start-up rolls the save back, says so, and the files
// are byte for byte as before (or as after, when the kill came too late to
// matter). A second program on the same directory is refused meanwhile.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "screen/program.h"
#include "startup/data_access.h"
#include "startup/data_disk.h"
#include "store/description.h"
#include "store/issue_list.h"
#include "store/records.h"
#include "store/runtime_error.h"
#include "store/save.h"
#include "tests/support/dir_snapshot.h"

namespace norva {
namespace {

using Snapshot = test::DirSnapshot;

// Passes every call on and kills its own process, for real, at the k-th
// call that changes something (k = 0: never; the calls are counted).
class KillingFileSystem : public ForwardingFileSystem {
 public:
  KillingFileSystem(FileSystem& base, int k) : ForwardingFileSystem(base), left_(k) {}
  void Change() {
    ++changes;
    if (--left_ == 0) kill(getpid(), SIGKILL);
  }
  int changes = 0;
  class File : public ForwardingFile {
   public:
    File(std::unique_ptr<RandomFile> f, KillingFileSystem* o)
        : ForwardingFile(std::move(f)), o_(o) {}
    IoCode WriteAt(uint64_t off, const void* b, size_t n) override {
      o_->Change();
      return file_->WriteAt(off, b, n);
    }
    IoCode Truncate(uint64_t s) override {
      o_->Change();
      return file_->Truncate(s);
    }
    IoCode Sync() override {
      o_->Change();
      return file_->Sync();
    }

   private:
    KillingFileSystem* o_;
  };
  IoCode Open(const std::string& p, OpenMode m, std::unique_ptr<RandomFile>* f) override {
    std::unique_ptr<RandomFile> b;
    IoCode c = base_.Open(p, m, &b);
    if (c == 0) *f = std::make_unique<File>(std::move(b), this);
    return c;
  }
  IoCode Create(const std::string& p, std::unique_ptr<RandomFile>* f) override {
    Change();
    std::unique_ptr<RandomFile> b;
    IoCode c = base_.Create(p, &b);
    if (c == 0) *f = std::make_unique<File>(std::move(b), this);
    return c;
  }
  IoCode Rename(const std::string& a, const std::string& b) override {
    Change();
    return base_.Rename(a, b);
  }
  IoCode Remove(const std::string& p) override {
    Change();
    return base_.Remove(p);
  }
  IoCode SyncDirectory(const std::string& p) override {
    Change();
    return base_.SyncDirectory(p);
  }

 private:
  int left_;
};

Snapshot Take(const std::string& dir) { return test::TakeSnapshot(*PosixFileSystem(), dir); }

// The save of a run of new issues: entries for a title and the directory;
// with `describe`, the title is new and its description held for the save.
void SaveNewIssues(FileSystem& fs, const std::string& dir, bool describe) {
  DosPaths paths(fs, DriveMap{}, dir);
  DataFiles files(paths, dir);
  Inventory inv;
  LoadDirectory(files, inv);
  TitleRecord t = TitleRecord::Blank();
  t.titleNumber = 1;
  t.name.Assign("ALPHA");
  t.firstShort = t.firstFull = -1;
  inv.directory.InsertTitle(t);
  inv.current.number = 1;
  for (uint16_t i = 1; i <= 40; ++i) {
    IssueEntry e;
    e.titleNumber = 1;
    e.issueNumber = i;
    e.condition = 3;
    e.quantity = 1;
    e.cost = Real48::FromDouble(2.5);
    if (i % 3 == 0) e.comment.Assign("with a comment");
    inv.issues.entries().push_back(e);
  }
  HeldDescriptions held;
  if (describe) {
    DescriptionLines lines{};
    lines[0].Assign("Alpha's first line");
    lines[2].Assign("and its third");
    EXPECT_TRUE(held.Hold(files, 1, lines));
  }
  Save save(files);
  held.Write(files, inv.directory, inv.current);
  WriteTitleIssues(files, inv);
  RewriteDirectory(files, inv);
  save.Commit();
}

class KillSave : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/norva_kill_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { EXPECT_EQ(std::system(("rm -rf " + dir_).c_str()), 0); }
  std::string dir_;
};

TEST_F(KillSave, KilledSaveIsRolledBackByTheNextStart) {
  DosPaths paths(*PosixFileSystem(), DriveMap{}, dir_);
  DataFiles files(paths, dir_);
  PrepareDataDisk(files);
  const Snapshot before = Take(dir_);
  auto restore = [&] {
    ASSERT_EQ(std::system(("rm -f " + dir_ + "/*").c_str()), 0);
    for (const auto& [name, bytes] : before) {
      std::unique_ptr<RandomFile> f;
      ASSERT_EQ(PosixFileSystem()->Create(dir_ + "/" + name, &f), 0);
      if (!bytes.empty()) f->WriteAt(0, bytes.data(), bytes.size());
      f->Close();
    }
  };
  for (bool describe : {false, true}) {
    SCOPED_TRACE(describe ? "with a description" : "entries only");
    restore();
    KillingFileSystem counting(*PosixFileSystem(), 0);
    SaveNewIssues(counting, dir_, describe);
    const Snapshot after = Take(dir_);
    ASSERT_NE(before, after);

    // A kill at every change of the save, and one behind its last.
    int rolledBack = 0;
    for (int k = 1; k <= counting.changes + 1; ++k) {
      restore();
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        KillingFileSystem killing(*PosixFileSystem(), k);
        try {
          SaveNewIssues(killing, dir_, describe);
        } catch (...) {
        }
        _exit(0);  // the save ended before change k
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;

      // The next start: lock and roll back, as every program's start-up does.
      DataDirectoryHold hold = OpenDataDirectory(files, DataAccess::kWrite);
      const Snapshot now = Take(dir_);
      if (!hold.notice.empty()) ++rolledBack;
      EXPECT_TRUE(now == before || now == after) << "killed at change " << k;
      if (!killed) {
        EXPECT_EQ(now, after) << k;
      }
      EXPECT_EQ(now.count("nvx_save.jnl"), 0u);
    }
    EXPECT_GT(rolledBack, 3);
  }
}

TEST_F(KillSave, SecondProgramOnTheDirectoryIsRefusedNamingIt) {
  DosPaths paths(*PosixFileSystem(), DriveMap{}, dir_);
  DataFiles files(paths, dir_);
  DataDirectoryHold writer = OpenDataDirectory(files, DataAccess::kWrite);
  for (DataAccess access : {DataAccess::kWrite, DataAccess::kRead}) {
    try {
      OpenDataDirectory(files, access);
      ADD_FAILURE() << "a second program got in";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.output(), "Data directory " + dir_ + " is in use by another program\n");
    }
  }
  writer = DataDirectoryHold{};
  // Readers share the directory; a writer waits for them to go.
  DataDirectoryHold reader1 = OpenDataDirectory(files, DataAccess::kRead);
  DataDirectoryHold reader2 = OpenDataDirectory(files, DataAccess::kRead);
  EXPECT_THROW(OpenDataDirectory(files, DataAccess::kWrite), ProgramExit);
}

}  // namespace
}  // namespace norva
