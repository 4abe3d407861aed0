/*
 * Checks the preparation of a data directory: PrepareDataDisk creates the missing files with blank
 * records, and DataFilesPresent tells whether the directory is ready for use. The tests run on an
 * installation in memory in which /c/norva is the DOS path C:\NORVA. They cover an empty
 * directory, one that is partly filled, and a write that fails halfway, after which the directory
 * must look as before.
 */
#include "startup/data_disk.h"

#include <gtest/gtest.h>

#include "store/fault_fs.h"
#include "store/runtime_error.h"
#include "test_files.h"

namespace norva {
namespace {

using test::MemInstall;

class DataDisk : public ::testing::Test {
 protected:
  // Only the directory is made here; each test puts in the files it needs before calling
  // PrepareDataDisk.
  DataDisk() : data_(inst_.paths(), "C:\\NORVA") { inst_.fs().MakeDirectory("/c/norva"); }

  // n blank records of `size` bytes: zero except the bytes from `ff` to the
  // end of the record, which are FF (a -1 link or line number).
  static std::string Blanks(int n, size_t size, size_t ff) {
    // Blanks(10, 53, 51) gives ten records of 53 bytes whose last two bytes, 51 and 52, are FF.
    // With ff equal to size no FF is written, as in Blanks(25, 15, 15).
    std::string one(size, '\0');
    for (size_t i = ff; i < size; ++i) one[i] = '\xff';
    std::string all;
    for (int i = 0; i < n; ++i) all += one;
    return all;
  }

  // Declared before data_, which is built from its paths and so must be created after it and
  // destroyed before it.
  MemInstall inst_;
  DataFiles data_;
};

TEST_F(DataDisk, EmptyDirectoryGetsEveryFileWithItsBlankRecords) {
  EXPECT_FALSE(DataFilesPresent(data_));
  inst_.Put("/prog/darlo.nrv", "starter creators");
  PointerReadResult pointer = PrepareDataDisk(data_);
  EXPECT_TRUE(pointer.created);
  EXPECT_TRUE(DataFilesPresent(data_));
  EXPECT_EQ(inst_.Get("/c/norva/title1.nrv"), Blanks(10, 53, 51));
  EXPECT_EQ(inst_.Get("/c/norva/title2.nrv"), Blanks(25, 15, 15));
  EXPECT_EQ(inst_.Get("/c/norva/title3.nrv"), Blanks(10, 63, 63));
  EXPECT_EQ(inst_.Get("/c/norva/main_1.nrv"), Blanks(50, 30, 26));
  EXPECT_EQ(inst_.Get("/c/norva/main_2.nrv"), Blanks(50, 105, 101));
  // The creator file is a copy of the starter file from the program directory, stored under
  // another name.
  EXPECT_EQ(inst_.Get("/c/norva/authors.nrv"), "starter creators");
  // The first four lines with their line ends take 4 + 3 + 4 + 6 = 17 bytes.
  EXPECT_EQ(inst_.Get("/c/norva/nvx_pntr.nrv").substr(0, 17), "14\r\nY\r\n80\r\n3.75\r\n");
}

TEST_F(DataDisk, WithoutStarterFileThereIsNoCreatorFile) {
  // A missing starter file is no error: the preparation goes through and simply leaves out the
  // creator file.
  PrepareDataDisk(data_);
  EXPECT_FALSE(inst_.fs().Exists("/c/norva/authors.nrv"));
}

TEST_F(DataDisk, ExistingFilesAreNeverTouched) {
  // A half-prepared directory: its title list, creators and settings stay.
  inst_.Put("/prog/DARLO.NRV", "starter creators");
  inst_.Put("/c/norva/AUTHORS.NRV", "my own creators");
  inst_.Put("/c/norva/TITLE1.NRV", "my titles");
  // Option number 20 serves as a mark: getting it back shows that the settings were read from the
  // existing file and are not the defaults.
  PointerSettings settings = DefaultPointerSettings();
  settings.optionNumber1 = 20;
  const std::string pointer = FormatPointerFile(settings, PointerLayout::kCurrent);
  inst_.Put("/c/norva/nvx_pntr.nrv", pointer);
  PointerReadResult r = PrepareDataDisk(data_);
  EXPECT_FALSE(r.created);
  EXPECT_EQ(r.settings.optionNumber1, 20);
  EXPECT_EQ(inst_.Get("/c/norva/AUTHORS.NRV"), "my own creators");
  EXPECT_EQ(inst_.Get("/c/norva/TITLE1.NRV"), "my titles");
  EXPECT_EQ(inst_.Get("/c/norva/nvx_pntr.nrv"), pointer);
  // The existing names are in capitals. A lower-case twin would mean that the lookup had respected
  // case and created the file a second time.
  EXPECT_FALSE(inst_.fs().Exists("/c/norva/authors.nrv"));
  EXPECT_FALSE(inst_.fs().Exists("/c/norva/title1.nrv"));
  EXPECT_EQ(inst_.Get("/c/norva/title3.nrv"), Blanks(10, 63, 63));
  EXPECT_TRUE(DataFilesPresent(data_));
}

TEST_F(DataDisk, FailedPreparationLeavesTheDirectoryAsItWasAndCanBeRepeated) {
  FaultFileSystem faulty(inst_.fs());
  DosPaths paths(faulty, inst_.paths().driveMap(), "/prog");
  DataFiles data(paths, "C:\\NORVA");
  std::vector<DirEntry> before;
  inst_.fs().ListDirectory("/c/norva", &before);
  // Each file's first write goes to the journal, its second is the file's
  // own: this one falls on a file well into the preparation.
  faulty.FailNth(FsCall::kWrite, 7, kErrWriteFailed);
  EXPECT_THROW(PrepareDataDisk(data), RuntimeError);
  std::vector<DirEntry> after;
  inst_.fs().ListDirectory("/c/norva", &after);
  // Files created before the failing write have to be removed again, along with whatever the
  // journal left in this directory.
  EXPECT_EQ(after.size(), before.size()) << "a file of the half-prepared disk was left behind";
  EXPECT_FALSE(DataFilesPresent(data));

  faulty.FailNth(FsCall::kWrite, 0, 0);
  // The second attempt uses the same DataFiles object, so the failure may leave neither files nor
  // state that stand in its way.
  PrepareDataDisk(data);
  EXPECT_EQ(inst_.Get("/c/norva/title3.nrv"), Blanks(10, 63, 63));
  EXPECT_EQ(inst_.Get("/c/norva/main_1.nrv"), Blanks(50, 30, 26));
  EXPECT_EQ(inst_.Get("/c/norva/main_2.nrv"), Blanks(50, 105, 101));
  EXPECT_TRUE(DataFilesPresent(data));
}

TEST_F(DataDisk, ReadyOnlyWithAllThreeTestedFiles) {
  const char* tested[] = {"/c/norva/TITLE1.NRV", "/c/norva/Title3.nrv", "/c/norva/MAIN_2.NRV"};
  for (const char* path : tested) {
    EXPECT_FALSE(DataFilesPresent(data_));
    // Empty files are enough, since only their presence is tested, and their names may mix
    // capitals and small letters. The check at the top of the loop sees none, one and two files,
    // and each time the answer is no.
    inst_.Put(path, "");
  }
  EXPECT_TRUE(DataFilesPresent(data_));
}

}  // namespace
}  // namespace norva
