// Whole saves: a crash or an I/O error at any point of a save leaves, after
// the next start's roll-back, the files as they were before or after it.
#include "store/save.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <functional>
#include <map>

#include "store/record_file.h"
#include "store/runtime_error.h"
#include "tests/store/store_fixture.h"
#include "tests/support/dir_snapshot.h"

namespace norva::testing {
namespace {

using Snapshot = test::DirSnapshot;
constexpr auto Take = test::TakeSnapshot;

class SaveTest : public StoreTest {
 protected:
  SaveTest() {
    Put("MAIN_1.NRV", Bytes(300, 0x11));
    Put("title2.nrv", Bytes(45, 0x22));
    Put("title1.nrv", Bytes(106, 0x33));
    Put("old.tmp", Bytes(7, 0x44));
  }

  // One save of every kind of change: in-place writes (one into the middle,
  // one growing the file), a truncation, a whole-file replacement, a new
  // file and a removal.
  void Change() {
    Save save(files_);
    {
      RecordFile f(files_.fs(), Data("MAIN_1.NRV"), "MAIN_1", 30);
      ASSERT_TRUE(f.Open(OpenMode::kReadWrite));
      Bytes rec(30, 0xAA);
      f.Write(3, rec.data());
      f.Write(f.count(), rec.data());
      f.Close();
    }
    {
      RecordFile f(files_.fs(), Data("title2.nrv"), "TITLE2", 15);
      ASSERT_TRUE(f.Open(OpenMode::kReadWrite));
      f.Truncate(1);
      f.Close();
    }
    ReplaceWholeFile(files_.fs(), Data("title1.nrv"), "TITLE1", Bytes(53, 0x55));
    WriteWholeFile(files_.fs(), Data("new.nrv"), "NEW", Bytes(9, 0x66), true);
    if (IoCode c = files_.fs().Remove(Data("old.tmp"))) throw RuntimeError(c, "remove");
    save.Commit();
  }

  // The next start: the faults are gone and the journal is rolled back.
  std::string Restart() {
    fault_.ResetCounts();
    return RollBackSaveJournal(*mem_, "/c/NORVA");
  }
};

TEST_F(SaveTest, CommittedSaveLeavesOnlyItsChangesAndSyncsThem) {
  Change();
  Snapshot after = Take(*mem_, "/c/NORVA");
  EXPECT_EQ(after.count("nvx_save.jnl"), 0u);
  EXPECT_EQ(after.count("old.tmp"), 0u);
  EXPECT_EQ(after["new.nrv"], Bytes(9, 0x66));
  EXPECT_EQ(after["title1.nrv"], Bytes(53, 0x55));
  EXPECT_EQ(after["title2.nrv"], Bytes(15, 0x22));
  Bytes main1(330, 0x11);
  std::fill(main1.begin() + 90, main1.begin() + 120, 0xAA);
  std::fill(main1.begin() + 300, main1.end(), 0xAA);
  EXPECT_EQ(after["MAIN_1.NRV"], main1);
  // MAIN_1 and TITLE2 changed in place are synced too, not only the journal
  // and the temporary file.
  EXPECT_GE(fault_.Calls(FsCall::kSync), 5u);
  EXPECT_GE(fault_.Calls(FsCall::kSyncDirectory), 2u);
}

TEST_F(SaveTest, CrashAtEveryChangeLeavesBeforeOrAfter) {
  Snapshot before = Take(*mem_, "/c/NORVA");
  fault_.ResetCounts();
  Change();
  const uint64_t changes = fault_.Changes();
  Snapshot after = Take(*mem_, "/c/NORVA");
  int sawBefore = 0, sawAfter = 0, sawTorn = 0;
  for (uint64_t k = 1; k <= changes + 1; ++k) {
    // Back to the state before, then a crash at change k.
    for (const auto& [name, bytes] : Take(*mem_, "/c/NORVA")) mem_->Remove(Data(name));
    for (const auto& [name, bytes] : before) Put(name, bytes);
    fault_.ResetCounts();
    fault_.StopAt(k);
    try {
      Change();
    } catch (const RuntimeError&) {
    }
    Snapshot crashed = Take(*mem_, "/c/NORVA");
    crashed.erase("nvx_save.jnl");
    if (crashed != before && crashed != after) ++sawTorn;
    Restart();
    Snapshot now = Take(*mem_, "/c/NORVA");
    if (now == before) {
      ++sawBefore;
    } else if (now == after) {
      ++sawAfter;
    } else {
      std::string names;
      for (const auto& [n, b] : now) names += n + ":" + std::to_string(b.size()) + " ";
      ADD_FAILURE() << "crash at change " << k << " of " << changes << " left a mixed state "
                    << names;
    }
  }
  // The sweep reached both ends and crashed between changes of the files.
  EXPECT_GT(sawBefore, 0);
  EXPECT_GE(sawAfter, 1);
  EXPECT_GT(sawTorn, 0);
}

TEST_F(SaveTest, FailedCallsOnceOrForGoodLeaveBeforeOrAfter) {
  Snapshot before = Take(*mem_, "/c/NORVA");
  Change();
  Snapshot after = Take(*mem_, "/c/NORVA");
  const FsCall kinds[] = {FsCall::kCreate,        FsCall::kWrite,  FsCall::kTruncate,
                          FsCall::kSync,          FsCall::kRename, FsCall::kRemove,
                          FsCall::kSyncDirectory, FsCall::kRead,   FsCall::kOpen};
  for (FsCall kind : kinds) {
    for (bool onward : {false, true}) {
      for (uint64_t k = 1; k <= 12; ++k) {
        for (const auto& [name, bytes] : Take(*mem_, "/c/NORVA")) mem_->Remove(Data(name));
        for (const auto& [name, bytes] : before) Put(name, bytes);
        fault_.ResetCounts();
        if (onward)
          fault_.FailFrom(kind, k, kErrWriteFailed);
        else
          fault_.FailNth(kind, k, kErrWriteFailed);
        try {
          Change();
        } catch (const RuntimeError&) {
        }
        Restart();
        Snapshot now = Take(*mem_, "/c/NORVA");
        EXPECT_TRUE(now == before || now == after)
            << "call " << k << " of kind " << static_cast<int>(kind) << (onward ? " onward" : "");
      }
    }
  }
}

TEST_F(SaveTest, ErrorRollsBackAtOnceWhenItCan) {
  Snapshot before = Take(*mem_, "/c/NORVA");
  // The rename of the replacement fails; everything before it is undone in
  // the same run, and the journal is gone.
  fault_.FailNth(FsCall::kRename, 1, kErrAccessDenied);
  EXPECT_THROW(Change(), RuntimeError);
  EXPECT_EQ(Take(*mem_, "/c/NORVA"), before);
}

TEST_F(SaveTest, TornJournalTailIsIgnored) {
  // A crash while the journal's second record set was written: the change
  // it protects was not made, the first one is undone.
  Snapshot before = Take(*mem_, "/c/NORVA");
  fault_.StopAt(6);  // after the journal's creation, header and first sync
  try {
    Change();
  } catch (const RuntimeError&) {
  }
  Bytes journal = ReadAll(*mem_, Data("nvx_save.jnl"));
  ASSERT_GT(journal.size(), 8u);
  for (size_t cut = 0; cut <= journal.size(); ++cut) {
    for (const auto& [name, bytes] : before) Put(name, bytes);
    Put("nvx_save.jnl", Bytes(journal.begin(), journal.begin() + static_cast<long>(cut)));
    Restart();
    EXPECT_EQ(Take(*mem_, "/c/NORVA"), before) << "journal cut at " << cut;
  }
}

TEST_F(SaveTest, WritesWaitForOneJournalStepAndEachFileIsSyncedOnce) {
  const Bytes rec(30, 0xAA);
  Bytes main1(360, 0x11);
  for (size_t at : {30, 150, 300, 330})
    std::fill(main1.begin() + at, main1.begin() + at + 30, 0xAA);
  Bytes title2(45, 0x22);
  std::fill(title2.begin() + 15, title2.begin() + 30, 0xBB);
  fault_.ResetCounts();
  {
    Save save(files_);
    RecordFile a(files_.fs(), Data("MAIN_1.NRV"), "MAIN_1", 30);
    ASSERT_TRUE(a.Open(OpenMode::kReadWrite));
    for (uint64_t n : {1, 5, 10, 11}) a.WriteRecords(n, rec.data(), 1);
    a.Close();
    RecordFile b(files_.fs(), Data("title2.nrv"), "TITLE2", 15);
    ASSERT_TRUE(b.Open(OpenMode::kReadWrite));
    b.Write(1, Bytes(15, 0xBB).data());
    b.Close();
    // Nothing has reached the files yet, but reads within the save see it all.
    EXPECT_EQ(fault_.Calls(FsCall::kWrite), 0u);
    EXPECT_EQ(ReadAll(*mem_, Data("MAIN_1.NRV")), Bytes(300, 0x11));
    EXPECT_EQ(ReadAll(files_.fs(), Data("MAIN_1.NRV")), main1);
    EXPECT_EQ(ReadAll(files_.fs(), Data("title2.nrv")), title2);
    save.Commit();
  }
  EXPECT_EQ(ReadAll(*mem_, Data("MAIN_1.NRV")), main1);
  EXPECT_EQ(ReadAll(*mem_, Data("title2.nrv")), title2);
  // The journal in one write and one sync; a write per run of adjacent
  // records (records 10 and 11 make one); each file synced once.
  EXPECT_EQ(fault_.Calls(FsCall::kWrite), 1u + 3u + 1u);
  EXPECT_EQ(fault_.Calls(FsCall::kSync), 3u);
  EXPECT_EQ(fault_.Calls(FsCall::kSyncDirectory), 2u);
}

TEST_F(SaveTest, HeldWritesReadAsTheyWillBeOnDisk) {
  // Overlapping writes, and one past the end that leaves a gap.
  auto write = [&](FileSystem& fs) {
    std::unique_ptr<RandomFile> f;
    ASSERT_EQ(fs.Open(Data("MAIN_1.NRV"), OpenMode::kReadWrite, &f), 0);
    ASSERT_EQ(f->WriteAt(10, Bytes(20, 0xA1).data(), 20), 0);
    ASSERT_EQ(f->WriteAt(25, Bytes(10, 0xA2).data(), 10), 0);
    ASSERT_EQ(f->WriteAt(5, Bytes(8, 0xA3).data(), 8), 0);
    ASSERT_EQ(f->WriteAt(320, Bytes(4, 0xA4).data(), 4), 0);
    f->Close();
  };
  write(*mem_);
  const Bytes expected = ReadAll(*mem_, Data("MAIN_1.NRV"));
  Put("MAIN_1.NRV", Bytes(300, 0x11));
  Save save(files_);
  write(files_.fs());
  std::unique_ptr<RandomFile> f;
  ASSERT_EQ(files_.fs().Open(Data("MAIN_1.NRV"), OpenMode::kRead, &f), 0);
  uint64_t size = 0;
  ASSERT_EQ(f->Size(&size), 0);
  EXPECT_EQ(size, expected.size());
  // Reads of every start and length see the same bytes as the disk will.
  for (size_t at = 0; at < expected.size() + 2; at += 7) {
    Bytes got(40, 0xEE);
    size_t n = 0;
    ASSERT_EQ(f->ReadAt(at, got.data(), got.size(), &n), 0);
    const size_t want = at < expected.size() ? std::min<size_t>(40, expected.size() - at) : 0;
    ASSERT_EQ(n, want) << at;
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<long>(n),
                           expected.begin() + static_cast<long>(at)))
        << at;
  }
  f->Close();
  save.Commit();
  EXPECT_EQ(ReadAll(*mem_, Data("MAIN_1.NRV")), expected);
}

TEST_F(SaveTest, NestedSavesEndWithTheOutermost) {
  Snapshot before = Take(*mem_, "/c/NORVA");
  {
    Save outer(files_);
    {
      Save inner(files_);
      ReplaceWholeFile(files_.fs(), Data("title1.nrv"), "TITLE1", Bytes(53, 0x77));
      inner.Commit();
    }
    EXPECT_TRUE(mem_->Exists(Data("nvx_save.jnl")));
    // The outer save ends without Commit: the inner one's change goes too.
  }
  EXPECT_EQ(Take(*mem_, "/c/NORVA"), before);
}

TEST_F(SaveTest, ExpectedFilesAreNotedInOneSyncAndStillRollBackAtEveryCrash) {
  const Snapshot before = Take(*mem_, "/c/NORVA");
  // New files and one changed in place, all noted beforehand; `check`: the
  // creating the new files syncs nothing, the journal included.
  auto change = [&](bool check) {
    Save save(files_);
    const std::vector<std::string> files = {Data("a.nrv"), Data("b.nrv"), Data("MAIN_1.NRV")};
    if (IoCode c = files_.paths().journaled().Expect(files)) throw RuntimeError(c, "expect");
    const uint64_t syncs = fault_.Calls(FsCall::kSync);
    WriteWholeFile(files_.fs(), Data("a.nrv"), "A", Bytes(9, 0x66), false);
    WriteWholeFile(files_.fs(), Data("b.nrv"), "B", Bytes(4, 0x67), false);
    if (check) {
      EXPECT_EQ(fault_.Calls(FsCall::kSync), syncs);
    }
    RecordFile f(files_.fs(), Data("MAIN_1.NRV"), "MAIN_1", 30);
    if (!f.Open(OpenMode::kReadWrite)) throw RuntimeError(kErrFileNotFound, "open");
    f.Write(2, Bytes(30, 0xAB).data());
    f.Close();
    save.Commit();
  };
  change(true);
  const Snapshot after = Take(*mem_, "/c/NORVA");
  EXPECT_EQ(after.at("a.nrv"), Bytes(9, 0x66));
  EXPECT_NE(after.at("MAIN_1.NRV"), before.at("MAIN_1.NRV"));
  fault_.ResetCounts();
  for (const auto& [name, bytes] : before) Put(name, bytes);
  mem_->Remove(Data("a.nrv"));
  mem_->Remove(Data("b.nrv"));
  change(false);
  const uint64_t changes = fault_.Changes();
  for (uint64_t k = 1; k <= changes; ++k) {
    for (const auto& [name, bytes] : Take(*mem_, "/c/NORVA")) mem_->Remove(Data(name));
    for (const auto& [name, bytes] : before) Put(name, bytes);
    fault_.ResetCounts();
    fault_.StopAt(k);
    try {
      change(false);
    } catch (const RuntimeError&) {
    }
    Restart();
    const Snapshot now = Take(*mem_, "/c/NORVA");
    EXPECT_TRUE(now == before || now == after) << "crash at change " << k << " of " << changes;
  }
}

TEST_F(SaveTest, FailedSyncIsNeverRetried) {
  fault_.FailNth(FsCall::kSync, 3, kErrWriteFailed);
  EXPECT_THROW(Change(), RuntimeError);
  uint64_t syncs = fault_.Calls(FsCall::kSync);
  // The roll-back syncs what it restores, but the save itself asks no more.
  fault_.ResetCounts();
  EXPECT_EQ(Restart(), "");
  EXPECT_LE(syncs, 6u);
}

TEST_F(SaveTest, SaveLeftUnfinishedIsRolledBackAndSaidSo) {
  fault_.StopAt(12);
  try {
    Change();
  } catch (const RuntimeError&) {
  }
  ASSERT_TRUE(SaveJournalPresent(*mem_, "/c/NORVA"));
  std::string line = Restart();
  EXPECT_EQ(line.find("Unfinished save rolled back ("), 0u) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_FALSE(SaveJournalPresent(*mem_, "/c/NORVA"));
}

TEST_F(SaveTest, SignalsWaitUntilTheSaveHasEnded) {
  static volatile sig_atomic_t got = 0;
  struct sigaction sa {
  }, old{};
  sa.sa_handler = [](int) { got = 1; };
  sigaction(SIGHUP, &sa, &old);
  got = 0;
  {
    Save save(files_);
    raise(SIGHUP);
    EXPECT_EQ(got, 0);
    save.Commit();
  }
  EXPECT_EQ(got, 1);
  sigaction(SIGHUP, &old, nullptr);
}

}  // namespace
}  // namespace norva::testing

namespace norva::testing {
namespace {

TEST_F(StoreTest, UnlistableDirectoryIsTheRuntimeErrorNotAGuessedName) {
  Put("MAIN_1.NRV", Bytes(30, 1));
  fault_.FailNth(FsCall::kListDirectory, 1, kErrAccessDenied);
  try {
    files_.HostPath(kMain1File);
    FAIL() << "resolved without a listing";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()), "Runtime error 5 at list /c/NORVA");
  }
  // A directory that is not there is no error: the name is new.
  EXPECT_EQ(paths_.Resolve("C:\\OTHER\\main_1.nrv"), "/c/OTHER/main_1.nrv");
  EXPECT_EQ(files_.HostPath(kMain1File), "/c/NORVA/MAIN_1.NRV");
}

}  // namespace
}  // namespace norva::testing

#include <unistd.h>

#include "store/system_files.h"

namespace norva::testing {
namespace {

TEST(SystemFiles, NoSpellingOfAShippedOrInventoryFileIsAReportTarget) {
  auto fs = NewMemFileSystem();
  struct Case {
    const char* path;
    bool system;
  };
  const Case cases[] = {
      {"/prog/nvx_check", true},
      {"/prog/NVX_CHECK", true},
      {"/prog/../prog/./norvaprg.ndx", true},
      {"/data/Main_1.NRV", true},
      {"/any/where/nvx_pntr.nrv", true},
      {"/data/nvx_save.jnl", true},
      {"/prog/lpt3.txt", false},
      {"/home/u/report.txt", false},
      {"/home/u/nvx_check", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSystemFile(*fs, c.path, "/prog"), c.system) << c.path;
}

TEST(SystemFiles, ALinkToAShippedFileIsOneToo) {
  char tmpl[] = "/tmp/norva_sys_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  FileSystem& fs = *PosixFileSystem();
  ASSERT_EQ(fs.MakeDirectory(dir + "/prog"), 0);
  WriteAll(fs, dir + "/prog/nvx_check", Bytes(4, 1));
  WriteAll(fs, dir + "/title.txt", Bytes(4, 1));
  ASSERT_EQ(symlink((dir + "/prog/nvx_check").c_str(), (dir + "/report.txt").c_str()), 0);
  ASSERT_EQ(symlink((dir + "/prog").c_str(), (dir + "/p").c_str()), 0);
  EXPECT_TRUE(IsSystemFile(fs, dir + "/report.txt", dir + "/prog"));
  EXPECT_TRUE(IsSystemFile(fs, dir + "/p/nvx_check", dir + "/prog"));
  EXPECT_FALSE(IsSystemFile(fs, dir + "/title.txt", dir + "/prog"));
  for (const char* leaf : {"/report.txt", "/p", "/title.txt", "/prog/nvx_check"})
    fs.Remove(dir + leaf);
  ::rmdir((dir + "/prog").c_str());
  ::rmdir(dir.c_str());
}

}  // namespace
}  // namespace norva::testing
