// The file systems, the record file and DOS-style name resolution.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "store/dos_path.h"
#include "store/fault_fs.h"
#include "store/record_file.h"
#include "store/runtime_error.h"
#include "store/save.h"
#include "tests/store/store_fixture.h"

namespace norva {
namespace {

using testing::Bytes;

// The same contract for the real and the in-memory file system.
class FileSystemContract : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter picks the file system: true works in a fresh temporary directory on disk, false
  // in a new in-memory tree. The test bodies reach both through fs_ and P(), so they hold no path
  // of their own.
  void SetUp() override {
    if (GetParam()) {
      // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
      // and not a pointer to a literal.
      char tmpl[] = "/tmp/norva_fs_XXXXXX";
      ASSERT_NE(mkdtemp(tmpl), nullptr);
      root_ = tmpl;
      fs_ = PosixFileSystem();
    } else {
      mem_ = NewMemFileSystem();
      fs_ = mem_.get();
      root_ = "/t";
      ASSERT_EQ(fs_->MakeDirectory(root_), 0);
    }
  }
  void TearDown() override {
    if (GetParam()) std::filesystem::remove_all(root_);
  }
  std::string P(const std::string& leaf) { return root_ + "/" + leaf; }

  // Set only for the in-memory run, where it owns the object fs_ points to. In the Posix run it
  // stays null and fs_ points to an object the fixture does not own.
  std::unique_ptr<FileSystem> mem_;
  FileSystem* fs_ = nullptr;
  std::string root_;
};

TEST_P(FileSystemContract, FilesDirectoriesAndCodes) {
  std::unique_ptr<RandomFile> f;
  EXPECT_EQ(fs_->Open(P("none"), OpenMode::kRead, &f), kErrFileNotFound);
  // A missing file and a missing directory on the way to it have different codes, and Create
  // reports the second one too instead of making the directory.
  EXPECT_EQ(fs_->Open(P("nodir/x"), OpenMode::kRead, &f), kErrPathNotFound);
  EXPECT_EQ(fs_->Create(P("nodir/x"), &f), kErrPathNotFound);

  ASSERT_EQ(fs_->Create(P("a"), &f), 0);
  const char text[] = "abcdef";
  ASSERT_EQ(f->WriteAt(2, text, 6), 0);  // growing leaves zeros in front
  uint64_t size = 0;
  ASSERT_EQ(f->Size(&size), 0);
  EXPECT_EQ(size, 8u);
  // The buffer is larger than the file on purpose: asking for 16 bytes at offset 0 must succeed
  // and report 8 in got, so a short read at the end is no error.
  char buf[16] = {};
  size_t got = 0;
  ASSERT_EQ(f->ReadAt(0, buf, sizeof buf, &got), 0);
  EXPECT_EQ(got, 8u);
  // The length is given explicitly because the text begins with two NUL bytes, which would
  // otherwise end the string at once.
  EXPECT_EQ(std::string(buf, 8), std::string("\0\0abcdef", 8));
  ASSERT_EQ(f->Truncate(3), 0);
  ASSERT_EQ(f->Size(&size), 0);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(f->Sync(), 0);
  EXPECT_EQ(f->Close(), 0);
  // Closing a second time is part of the contract and must return success.
  EXPECT_EQ(f->Close(), 0);

  EXPECT_TRUE(fs_->Exists(P("a")));
  EXPECT_FALSE(fs_->IsDirectory(P("a")));
  ASSERT_EQ(fs_->MakeDirectory(P("d")), 0);
  EXPECT_TRUE(fs_->IsDirectory(P("d")));
  EXPECT_EQ(fs_->Rename(P("a"), P("d/b")), 0);
  EXPECT_FALSE(fs_->Exists(P("a")));
  std::vector<DirEntry> list;
  // One entry is expected: the file has moved into d, and the failed Create under nodir must have
  // left nothing behind.
  ASSERT_EQ(fs_->ListDirectory(root_, &list), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "d");
  EXPECT_TRUE(list[0].isDirectory);
  // The same vector is passed again while it still holds "d", so a size of 1 also shows that
  // ListDirectory replaces the old contents.
  ASSERT_EQ(fs_->ListDirectory(P("d"), &list), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "b");
  EXPECT_EQ(fs_->Remove(P("d/b")), 0);
  EXPECT_EQ(fs_->Remove(P("d/b")), kErrFileNotFound);

  // Create empties an existing file.
  ASSERT_EQ(fs_->Create(P("c"), &f), 0);
  ASSERT_EQ(f->WriteAt(0, text, 6), 0);
  f->Close();
  ASSERT_EQ(fs_->Create(P("c"), &f), 0);
  ASSERT_EQ(f->Size(&size), 0);
  EXPECT_EQ(size, 0u);
  uint64_t free = 0;
  EXPECT_EQ(fs_->FreeSpace(root_, &free), 0);
  EXPECT_GT(free, 0u);
}

INSTANTIATE_TEST_SUITE_P(Both, FileSystemContract, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Posix" : "Memory"; });

TEST_P(FileSystemContract, ADirectoryIsNoFile) {
  ASSERT_EQ(fs_->MakeDirectory(P("d")), 0);
  std::unique_ptr<RandomFile> f;
  // The path exists but is a directory, so access denied is expected and not file or path not
  // found. MakeDirectory gives the same code for a name already taken.
  EXPECT_EQ(fs_->Open(P("d"), OpenMode::kRead, &f), kErrAccessDenied);
  EXPECT_EQ(fs_->Create(P("d"), &f), kErrAccessDenied);
  EXPECT_EQ(fs_->MakeDirectory(P("d")), kErrAccessDenied);
}

// Two files swap names whole; a missing one fails it and changes nothing.
// (/tmp may lie on a file system without the swap: then it is not offered.)
TEST_P(FileSystemContract, ExchangeSwapsTwoFilesNames) {
  auto put = [&](const std::string& leaf, const std::string& text) {
    std::unique_ptr<RandomFile> f;
    ASSERT_EQ(fs_->Create(P(leaf), &f), 0);
    ASSERT_EQ(f->WriteAt(0, text.data(), text.size()), 0);
    ASSERT_EQ(f->Close(), 0);
  };
  // Returns a marker in place of failing, so that a missing file shows up as a readable difference
  // in the comparisons below.
  auto text = [&](const std::string& leaf) {
    std::unique_ptr<RandomFile> f;
    if (fs_->Open(P(leaf), OpenMode::kRead, &f) != 0) return std::string("(none)");
    char buf[64];
    size_t got = 0;
    f->ReadAt(0, buf, sizeof buf, &got);
    f->Close();
    return std::string(buf, got);
  };
  put("old", "old text");
  put("new", "the new text");
  const IoCode c = fs_->Exchange(P("new"), P("old"));
  // The first exchange doubles as the probe for support. The skip has to come before the ASSERT,
  // or a file system without the swap would count as a failure.
  if (c == kIoNotOffered) GTEST_SKIP() << "no swap here";
  ASSERT_EQ(c, 0);
  EXPECT_EQ(text("old"), "the new text");
  EXPECT_EQ(text("new"), "old text");
  EXPECT_EQ(fs_->Exchange(P("new"), P("none")), kErrFileNotFound);
  EXPECT_EQ(text("new"), "old text");
  EXPECT_FALSE(fs_->Exists(P("none")));
}

TEST(FileSystem, PosixReportsAccessDenied) {
  // The test relies on mode bits being enforced, and the kernel lets root open a 0444 file for
  // writing.
  if (geteuid() == 0) GTEST_SKIP() << "root ignores file permissions";
  char tmpl[] = "/tmp/norva_ro_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string path = std::string(tmpl) + "/ro";
  std::unique_ptr<RandomFile> f;
  ASSERT_EQ(PosixFileSystem()->Create(path, &f), 0);
  f->Close();
  chmod(path.c_str(), 0444);
  EXPECT_EQ(PosixFileSystem()->Open(path, OpenMode::kReadWrite, &f), kErrAccessDenied);
  std::filesystem::remove_all(tmpl);
}

// A file rewritten whole: a big plain file is put aside (its name holds a
// new empty file with the old permissions, the old bytes stay readable
// until closed); a link, a file with two names, a small or a missing file
// is emptied or made where it is, as Create does. Outside a save the
// journaled file system passes the put-aside on.
TEST(FileSystem, RecreatePutsOnlyABigPlainFileAside) {
  namespace stdfs = std::filesystem;
  char tmpl[] = "/tmp/norva_recreate_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  // 300 * 1024 is 307,200 bytes, which counts as big here, while the ten bytes of the "small" case
  // do not.
  const std::string big(300 * 1024, 'o');
  auto put = [](const std::string& path, const std::string& bytes) {
    std::unique_ptr<RandomFile> f;
    ASSERT_EQ(PosixFileSystem()->Create(path, &f), 0);
    ASSERT_EQ(f->WriteAt(0, bytes.data(), bytes.size()), 0);
    ASSERT_EQ(f->Close(), 0);
  };
  auto read = [](const std::string& path) {
    std::string out;
    std::unique_ptr<RandomFile> f;
    if (PosixFileSystem()->Open(path, OpenMode::kRead, &f) != 0) return std::string("<none>");
    char buf[65536];
    size_t got = 0;
    // Reads until a call succeeds with zero bytes. The big text takes four full blocks of 65,536
    // bytes and one of 45,056 before that empty read.
    for (uint64_t at = 0; f->ReadAt(at, buf, sizeof buf, &got) == 0 && got > 0; at += got)
      out.append(buf, got);
    return out;
  };
  // No save is begun on this object, so the "big_journaled" case covers the path where it hands
  // the call to the file system below.
  JournaledFileSystem journaled(*PosixFileSystem());
  struct Case {
    const char* name;
    std::string bytes;
    std::string_view link;  // "sym", "hard" or ""
    bool journaled;
    bool putAside;
  };
  const Case cases[] = {
      {"big", big, "", false, true},
      {"big_journaled", big, "", true, true},
      {"small", "old rows\r\n", "", false, false},
      {"missing", "", "", false, false},
      {"symlinked", big, "sym", false, false},
      {"hard_linked", big, "hard", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    const std::string other = path + ".other";
    const bool missing = std::string_view(c.name) == "missing";
    if (!missing) {
      // For the symbolic link the bytes go into the other file and path becomes the link to it.
      // For the hard link the file is made at path first and then gets its second name.
      put(c.link == "sym" ? other : path, c.bytes);
      if (c.link == "sym") stdfs::create_symlink(other, path);
      if (c.link == "hard") stdfs::create_hard_link(path, other);
      // 0606 is an unlikely mode for a newly made file, so finding it again later shows that the
      // permissions were carried over to what now stands under the name.
      ASSERT_EQ(chmod(c.link == "sym" ? other.c_str() : path.c_str(), 0606), 0);
    }
    FileSystem& fs = c.journaled ? static_cast<FileSystem&>(journaled) : *PosixFileSystem();
    std::unique_ptr<RandomFile> f, old;
    ASSERT_EQ(fs.Recreate(path, &f, &old), 0);
    EXPECT_EQ(old != nullptr, c.putAside);
    // Checked while old may still be open: the name must already lead to an empty file, even
    // though the former bytes are still reachable through old.
    EXPECT_EQ(read(path), "");
    ASSERT_EQ(f->WriteAt(0, "new", 3), 0);
    ASSERT_EQ(f->Close(), 0);
    EXPECT_EQ(read(path), "new");
    if (old) {
      // Still the old file, whole, until it is closed.
      uint64_t size = 0;
      ASSERT_EQ(old->Size(&size), 0);
      EXPECT_EQ(size, c.bytes.size());
      EXPECT_EQ(old->Close(), 0);
    }
    if (missing) continue;
    const stdfs::path target = c.link == "sym" ? other : path;
    EXPECT_EQ(stdfs::is_symlink(path), c.link == "sym");
    EXPECT_EQ(stdfs::status(target).permissions(), static_cast<stdfs::perms>(0606));
    // The second name must show the new bytes. Had the file been put aside, the link's target or
    // the other hard link would still hold the old ones.
    if (!c.link.empty()) {
      EXPECT_EQ(read(other), "new");
    }
  }
  stdfs::remove_all(dir);
}

TEST(FaultFileSystem, FailsTheChosenCallOnly) {
  auto mem = NewMemFileSystem();
  FaultFileSystem fs(*mem);
  std::unique_ptr<RandomFile> f;
  ASSERT_EQ(fs.Create("/x", &f), 0);
  // The count starts when the fault is set. The second write from here fails, and the third passes
  // again because FailNth hits a single call.
  fs.FailNth(FsCall::kWrite, 2, kErrWriteFailed);
  EXPECT_EQ(f->WriteAt(0, "a", 1), 0);
  EXPECT_EQ(f->WriteAt(1, "b", 1), kErrWriteFailed);
  EXPECT_EQ(f->WriteAt(2, "c", 1), 0);
  // Three writes have been made, yet 1 means the next write, since FailFrom also counts from now.
  // Unlike FailNth it keeps failing, and the failed calls still count towards the total of 5.
  fs.FailFrom(FsCall::kWrite, 1, kErrWriteFailed);
  EXPECT_EQ(f->WriteAt(3, "d", 1), kErrWriteFailed);
  EXPECT_EQ(f->WriteAt(4, "e", 1), kErrWriteFailed);
  EXPECT_EQ(fs.Calls(FsCall::kWrite), 5u);
  uint64_t size = 0;
  f->Size(&size);
  EXPECT_EQ(size, 3u);  // failed writes did not reach the file
  fs.FailNth(FsCall::kOpen, 1, kErrAccessDenied);
  EXPECT_EQ(fs.Open("/x", OpenMode::kRead, &f), kErrAccessDenied);
  EXPECT_EQ(fs.Open("/x", OpenMode::kRead, &f), 0);
}

class RecordFileTest : public testing::StoreTest {
 protected:
  // The first path is where the bytes are, the second is the DOS name that error messages carry.
  // Going through fault_ lets the tests count calls and make them fail.
  RecordFile Make(const std::string& leaf, size_t size) {
    return RecordFile(fault_, Data(leaf), "C:\\NORVA\\" + leaf, size);
  }
};

TEST_F(RecordFileTest, ReadsWritesAndGrowsByWholeRecords) {
  // Seven bytes at two bytes per record give a count of 3. The next append goes to offset 6, over
  // the stray 9, and the file ends at eight bytes.
  Put("r", Bytes{1, 1, 2, 2, 3, 3, 9});  // three 2-byte records and a stray byte
  RecordFile f = Make("r", 2);
  ASSERT_TRUE(f.Open(OpenMode::kReadWrite));
  EXPECT_EQ(f.count(), 3u);
  uint8_t b[2];
  f.Read(1, b);
  EXPECT_EQ(b[0], 2);
  const uint8_t w[2] = {7, 7};
  f.Write(0, w);
  f.Append(w);  // takes the place of the stray byte
  EXPECT_EQ(f.count(), 4u);
  f.Close();
  EXPECT_EQ(Get("r"), (Bytes{7, 7, 2, 2, 3, 3, 7, 7}));
}

TEST_F(RecordFileTest, ErrorsNameTheCodeTheOperationAndTheFile) {
  // Ten bytes are two records of five. Index 2 is the end, where a read already fails, and index 3
  // would leave a gap if it were written.
  Put("r", Bytes(10, 0));
  struct Case {
    const char* what;
    std::function<void(RecordFile&)> act;
    std::string message;
  };
  uint8_t b[5] = {};
  const Case cases[] = {
      {"read at end", [&](RecordFile& f) { f.Read(2, b); },
       "Runtime error 100 at read C:\\NORVA\\r"},
      {"write past end", [&](RecordFile& f) { f.Write(3, b); },
       "Runtime error 100 at write C:\\NORVA\\r"},
      {"disk full on close",
       [&](RecordFile& f) {
         // The write stays in the cache and succeeds. The fault is set after it, so the error can
         // only appear when Close writes the block out.
         f.Write(0, b);
         fault_.FailNth(FsCall::kWrite, 1, kErrWriteFailed);
         f.Close();
       },
       "Runtime error 101 at write C:\\NORVA\\r"},
      {"read fails",
       [&](RecordFile& f) {
         fault_.FailNth(FsCall::kRead, 1, kErrAccessDenied);
         f.Read(0, b);
       },
       "Runtime error 5 at read C:\\NORVA\\r"},
  };
  for (const Case& c : cases) {
    RecordFile f = Make("r", 5);
    ASSERT_TRUE(f.Open(OpenMode::kReadWrite));
    try {
      c.act(f);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.what(), c.message) << c.what;
    }
    fault_.ResetCounts();
  }
  RecordFile ro = Make("r", 5);
  ASSERT_TRUE(ro.Open(OpenMode::kRead));
  EXPECT_THROW(ro.Write(0, b), RuntimeError);
  RecordFile missing = Make("nothing", 5);
  // A missing file is reported by a false return, while another failure, such as the access denied
  // below, is thrown.
  EXPECT_FALSE(missing.Open(OpenMode::kRead));
  EXPECT_THROW(missing.Read(0, b), RuntimeError);  // 103: not open
  fault_.FailNth(FsCall::kOpen, 1, kErrAccessDenied);
  EXPECT_THROW(Make("r", 5).Open(OpenMode::kRead), RuntimeError);
}

TEST_F(RecordFileTest, ASweepCostsFewCalls) {
  const size_t n = 100000;
  Put("big", Bytes(n * 30, 1));
  fault_.ResetCounts();
  RecordFile f = Make("big", 30);
  ASSERT_TRUE(f.Open(OpenMode::kReadWrite));
  uint8_t b[30];
  for (uint64_t i = 0; i < n; ++i) {
    f.Read(i, b);
    b[0] = static_cast<uint8_t>(i);
    f.Write(i, b);
  }
  f.Close();
  // The sweep covers 3,000,000 bytes, so fewer than 30 calls means more than 100,000 bytes per
  // call. Without block caching, the alternating reads and writes would need a call per record.
  EXPECT_LT(fault_.Calls(FsCall::kRead), 30u);
  EXPECT_LT(fault_.Calls(FsCall::kWrite), 30u);
  Bytes all = Get("big");
  ASSERT_EQ(all.size(), n * 30);
  // Samples every 997th record. As 997 is no multiple of 256, the expected byte changes from
  // sample to sample; record 997, for example, holds 229.
  for (uint64_t i = 0; i < n; i += 997) EXPECT_EQ(all[i * 30], static_cast<uint8_t>(i));
}

// Leaving the scope without Close stands for an exception passing through. The destructor must not
// flush, or a change abandoned halfway would still reach the file.
TEST_F(RecordFileTest, AnExceptionDropsUnflushedChanges) {
  Put("r", Bytes(4, 0));
  {
    RecordFile f = Make("r", 2);
    ASSERT_TRUE(f.Open(OpenMode::kReadWrite));
    const uint8_t w[2] = {5, 5};
    f.Write(0, w);
  }  // no Close: the change is not written
  EXPECT_EQ(Get("r"), Bytes(4, 0));
}

// Writes slowed down, so that a read that does not wait for the
// write-behind thread finds the bytes from before; the write-back asked for
// is recorded beside the bytes written by then.
class SlowWrites : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  IoCode Open(const std::string& path, OpenMode mode, std::unique_ptr<RandomFile>* file) override {
    return Wrap(base_.Open(path, mode, file), file);
  }
  IoCode Create(const std::string& path, std::unique_ptr<RandomFile>* file) override {
    return Wrap(base_.Create(path, file), file);
  }
  // One request for write-back, with the end of the furthest write seen by that file when the
  // request came.
  struct WriteBack {
    uint64_t offset, n, writtenUpTo;
  };
  // The files opened through this object add to it through a plain pointer, so the object must
  // outlive them. The tests look at it only after closing the record file.
  std::vector<WriteBack> writeBacks;
  IoCode writeBackCode = 0;

 private:
  class File : public ForwardingFile {
   public:
    File(std::unique_ptr<RandomFile> f, SlowWrites* owner)
        : ForwardingFile(std::move(f)), owner_(owner) {}
    IoCode WriteAt(uint64_t offset, const void* buf, size_t n) override {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      // Taking the maximum keeps the mark from falling when an earlier block is written again.
      writtenUpTo_ = std::max(writtenUpTo_, offset + n);
      return file_->WriteAt(offset, buf, n);
    }
    // The request is recorded and answered with writeBackCode but not passed on, which lets a test
    // make it fail without touching the writes.
    IoCode StartWriteBack(uint64_t offset, uint64_t n) override {
      owner_->writeBacks.push_back({offset, n, writtenUpTo_});
      return owner_->writeBackCode;
    }

   private:
    SlowWrites* owner_;
    uint64_t writtenUpTo_ = 0;
  };
  // Only a successful open is wrapped. On an error the code goes back and the file pointer is left
  // as the base call left it.
  IoCode Wrap(IoCode c, std::unique_ptr<RandomFile>* file) {
    if (c == 0) *file = std::make_unique<File>(std::move(*file), this);
    return c;
  }
};

// The bytes follow from n, so a record in the wrong place is noticed. The pattern repeats when n
// grows by 256, which is why the tests shift it by 500, 1000 or 2000 to mark changed records.
Bytes Record(size_t size, uint64_t n) {
  Bytes r(size);
  for (size_t i = 0; i < size; ++i) r[i] = static_cast<uint8_t>(n * 7 + i);
  return r;
}

TEST_F(RecordFileTest, WriteBehindAndASmallCacheLeaveWhatWritingInPlaceLeaves) {
  // Small blocks, so that a few hundred records leave the cache many times.
  constexpr size_t kSize = 8;
  struct Case {
    const char* what;
    // Collects the bytes read through the record file while it is open, so the ways are compared
    // by what a reader saw and not just by the final file.
    std::function<void(RecordFile&, Bytes* seen)> act;
  };
  auto append = [](RecordFile& f, uint64_t from, uint64_t to) {
    for (uint64_t n = from; n < to; ++n) f.Append(Record(kSize, n).data());
  };
  const Case cases[] = {
      {"appended front to back", [&](RecordFile& f, Bytes*) { append(f, f.count(), 300); }},
      {"records gone from the cache read and changed",
       [&](RecordFile& f, Bytes* seen) {
         append(f, f.count(), 300);
         // From the end: the first ones gone were the last to leave.
         for (uint64_t n = 300; n-- > 0;) {
           // The viewed bytes are copied into seen before the Write, which may change the cached
           // record the pointer leads to.
           const uint8_t* r = f.View(n);
           seen->insert(seen->end(), r, r + kSize);
           f.Write(n, Record(kSize, n + 1000).data());
         }
       }},
      {"cut short and grown again",
       [&](RecordFile& f, Bytes*) {
         append(f, f.count(), 200);
         // Cuts away records that may already be on disk, still in the cache or waiting for the
         // thread. None of their old bytes may come back when the file grows again.
         f.Truncate(50);
         append(f, 50, 250);
       }},
      {"runs written past the cache",
       [&](RecordFile& f, Bytes* seen) {
         append(f, f.count(), 200);
         Bytes run;
         for (uint64_t n = 0; n < 30; ++n) {
           const Bytes r = Record(kSize, n + 500);
           run.insert(run.end(), r.begin(), r.end());
         }
         // The run replaces records 20 to 49. The later read of 40 records from 10 covers ten
         // untouched ones and the thirty new ones, wherever their latest bytes are held.
         f.WriteRecords(20, run.data(), 30);
         append(f, 200, 260);
         Bytes back(40 * kSize);
         f.ReadRecords(10, 40, back.data());
         seen->insert(seen->end(), back.begin(), back.end());
       }},
  };
  // 90 records are 22 blocks of four and two more, so appending to this file starts in the middle
  // of a block.
  const Bytes existing = [&] {
    Bytes b;
    for (uint64_t n = 0; n < 90; ++n) {
      const Bytes r = Record(kSize, n + 2000);
      b.insert(b.end(), r.begin(), r.end());
    }
    return b;
  }();
  for (const Case& c : cases) {
    for (bool fromExisting : {false, true}) {
      SlowWrites slow(fault_);
      // In place, behind, then each again with a cache of one block, which
      // evicts at every block change.
      Bytes results[4], seen[4];
      for (int way = 0; way < 4; ++way) {
        // Ways 0 and 2 write in place, 1 and 3 behind; 2 and 3 also have the cache of one block.
        // Way 0 is the reference for the other three.
        const bool behind = way % 2 == 1;
        const std::string leaf = std::string(behind ? "behind" : "inplace") + std::to_string(way);
        // The leaf names repeat for each case and starting state, so what an earlier run left must
        // go first.
        if (mem_->Exists(Data(leaf))) {
          ASSERT_EQ(mem_->Remove(Data(leaf)), 0);
        }
        if (fromExisting) Put(leaf, existing);
        RecordFile f(slow, Data(leaf), leaf, kSize);
        // OpenOrCreate returns true when it had to create the file, so the result has to be the
        // opposite of fromExisting.
        ASSERT_TRUE(f.OpenOrCreate(Record(kSize, 0).data(), 0) != fromExisting);
        f.SetBlockRecords(4);
        if (way >= 2) f.SetCacheBlocks(1);
        if (behind) f.SetWriteBehind();
        c.act(f, &seen[way]);
        f.Close(true);
        results[way] = Get(leaf);
      }
      for (int way = 1; way < 4; ++way) {
        EXPECT_EQ(seen[way], seen[0])
            << c.what << ", way " << way << (fromExisting ? ", existing file" : "");
        EXPECT_EQ(results[way], results[0])
            << c.what << ", way " << way << (fromExisting ? ", existing file" : "");
      }
    }
  }
}

TEST_F(RecordFileTest, WriteBackIsAskedForWholePagesAlreadyWrittenInOrder) {
  SlowWrites slow(fault_);
  // Blocks of 5,000 bytes: most end inside a page.
  RecordFile f(slow, Data("r"), "r", 100);
  f.Create();
  f.SetBlockRecords(50);
  f.SetWriteBehind();
  // 2,000 records of 100 bytes make 40 blocks. After the first block 5,000 bytes are written, but
  // only the page up to 4,096 is whole and may be asked for; the second block brings that to
  // 8,192. The lower bound checked at the end is 200,000 - 85,000 - 4,096 = 110,904.
  for (uint64_t n = 0; n < 2000; ++n) f.Append(Record(100, n).data());
  f.Close(true);
  ASSERT_FALSE(slow.writeBacks.empty());
  uint64_t end = 0;
  for (const SlowWrites::WriteBack& w : slow.writeBacks) {
    EXPECT_EQ(w.offset, end);  // each page asked for once, front to back
    EXPECT_EQ(w.n % 4096, 0u);
    EXPECT_LE(w.offset + w.n, w.writtenUpTo);
    end = w.offset + w.n;
  }
  // All but the pages of the blocks still in the cache at the end.
  EXPECT_GT(end, 2000u * 100 - 17 * 5000 - 4096);
  EXPECT_EQ(Get("r").size(), 2000u * 100);
}

TEST_F(RecordFileTest, AFailureOfTheWriteBehindThreadIsThrownAsTheWrite) {
  struct Case {
    const char* what;
    std::function<void(SlowWrites&)> fail;
  };
  const Case cases[] = {
      {"a block's write",
       [&](SlowWrites&) { fault_.FailFrom(FsCall::kWrite, 3, kErrWriteFailed); }},
      {"the write-back", [](SlowWrites& s) { s.writeBackCode = kErrWriteFailed; }},
  };
  for (const Case& c : cases) {
    SlowWrites slow(fault_);
    RecordFile f(slow, Data("r"), "C:\\NORVA\\r", 100);
    f.Create();
    f.SetBlockRecords(50);
    f.SetWriteBehind();
    c.fail(slow);
    try {
      // The failure happens on another thread, so it may surface in a later Append or only in
      // Close. Both are inside the try for that reason.
      for (uint64_t n = 0; n < 2000; ++n) f.Append(Record(100, n).data());
      f.Close(true);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.what(), std::string("Runtime error 101 at write C:\\NORVA\\r")) << c.what;
    }
    fault_.ResetCounts();
  }
}

class DosPathsTest : public ::testing::Test {
 protected:
  DosPathsTest()
      : fs_(NewMemFileSystem()),
        paths_(*fs_, DriveMap{{{'C', "/home/u"}, {'D', "/mnt/d"}}}, "/prog") {
    for (const char* d : {"/home", "/home/u", "/home/u/NORVA", "/mnt", "/mnt/d", "/prog"})
      fs_->MakeDirectory(d);
    testing::WriteAll(*fs_, "/home/u/NORVA/MAIN_1.NRV", {});
    testing::WriteAll(*fs_, "/home/u/NORVA/main_2.nrv", {});
    testing::WriteAll(*fs_, "/prog/Mst_Auth.nrv", {});
  }
  // Declared before paths_, since members are built in this order and paths_ is constructed with a
  // reference to *fs_.
  std::unique_ptr<FileSystem> fs_;
  DosPaths paths_;
};

TEST_F(DosPathsTest, ResolvesWhateverTheCase) {
  // Parts that exist take the spelling on disk, and missing ones keep the spelling asked for. A
  // path starting with a backslash falls to drive C, "C:NORVA" is taken from the root of C, and a
  // bare file name is looked up in /prog. An unmapped drive yields an empty string instead of an
  // error.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\NORVA\\main_1.nrv", "/home/u/NORVA/MAIN_1.NRV"},
      {"c:\\norva\\MAIN_2.NRV", "/home/u/NORVA/main_2.nrv"},
      {"C:\\NORVA\\\\title1.nrv", "/home/u/NORVA/title1.nrv"},  // new: program's spelling
      {"C:\\NEW\\title1.nrv", "/home/u/NEW/title1.nrv"},
      {"C:NORVA/main_1.nrv", "/home/u/NORVA/MAIN_1.NRV"},
      {"\\NORVA\\MAIN_1.nrv", "/home/u/NORVA/MAIN_1.NRV"},
      {"/home/u/NORVA/main_1.nrv", "/home/u/NORVA/MAIN_1.NRV"},
      {"/HOME/U/NORVA/MAIN_1.NRV", "/home/u/NORVA/MAIN_1.NRV"},
      {"D:\\", "/mnt/d"},
      {"MST_AUTH.NRV", "/prog/Mst_Auth.nrv"},
      {"C:\\NORVA\\..\\NORVA\\main_1.nrv", "/home/u/NORVA/MAIN_1.NRV"},
      {"E:\\X", ""},  // a drive without a mapping
  };
  for (auto [dos, host] : cases) EXPECT_EQ(paths_.Resolve(dos), host) << dos;
}

// Whatever the spelling asked for, even an exact one, a file held in two
// spellings is refused, naming both.
TEST_F(DosPathsTest, FileHeldInTwoSpellingsIsRefused) {
  testing::WriteAll(*fs_, "/home/u/NORVA/main_1.nrv", {});
  for (const char* dos :
       {"C:\\NORVA\\main_1.nrv", "C:\\NORVA\\MAIN_1.NRV", "C:\\NORVA\\Main_1.Nrv"}) {
    try {
      paths_.Resolve(dos);
      ADD_FAILURE() << dos << " was resolved";
    } catch (const RuntimeError& e) {
      EXPECT_STREQ(e.what(), "Runtime error 5 at MAIN_1.NRV and main_1.nrv in /home/u/NORVA")
          << dos;
    }
  }
  // The refusal is limited to the doubled name; another file in the same directory still resolves.
  EXPECT_EQ(paths_.Resolve("C:\\NORVA\\MAIN_2.NRV"), "/home/u/NORVA/main_2.nrv");
}

TEST(DriveMap, FromEnvironment) {
  // HOME stands in for drive C until NORVA_DRIVE_C is set. Drive D has no such fallback and is
  // absent from the map once its variable is gone.
  setenv("HOME", "/home/someone", 1);
  setenv("NORVA_DRIVE_D", "/media/d", 1);
  DriveMap m = DriveMapFromEnvironment();
  EXPECT_EQ(m.drives['C'], "/home/someone");
  EXPECT_EQ(m.drives['D'], "/media/d");
  setenv("NORVA_DRIVE_C", "/srv/c", 1);
  EXPECT_EQ(DriveMapFromEnvironment().drives['C'], "/srv/c");
  unsetenv("NORVA_DRIVE_C");
  unsetenv("NORVA_DRIVE_D");
  // Uses count and not the index operator, which would add an empty entry for D to the map.
  EXPECT_EQ(DriveMapFromEnvironment().drives.count('D'), 0u);
}

}  // namespace
}  // namespace norva
