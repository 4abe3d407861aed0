// The export run on a headless screen over an in-memory data directory:
// the five files byte for byte, the summary, the export directory field,
// pause and abort, and the failures.
#include "export/export_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "export/export_startup.h"
#include "export/output_files.h"
#include "export/program.h"
#include "help/help.h"
#include "screen/keys.h"
#include "store/fault_fs.h"
#include "store/runtime_error.h"
#include "tests/export/export_fixture.h"
#include "tests/support/data_dir_fixture.h"
#include "tests/support/headless.h"

namespace norva {
namespace {

using test::HeadlessScreen;

// Leaf names that serve twice: to read a file from the export directory and to find its expected
// copy, so both must go by the same name.
const char* const kExportFiles[] = {"titles.txt", "issues.txt", "artist.txt", "errors.txt",
                                    "authors.txt"};
const char* const kInventoryFiles[] = {"title1.nrv", "title2.nrv", "title3.nrv",
                                       "main_1.nrv", "main_2.nrv", "AUTHORS.nrv"};

// Every check of the run is due: the clock moves a second per look.
Pacer::Clock SteppingClock() {
  // The time sits behind a shared_ptr, so copies of the returned clock all move one time on; a
  // time captured by value would run separately in each copy.
  auto now = std::make_shared<std::chrono::steady_clock::time_point>();
  return [now] {
    *now += std::chrono::seconds(1);
    return *now;
  };
}

// Drives whole runs: a test writes its inventory through files_, queues the keys on h_, calls Run
// and reads the results back with File. The keys must be queued before Run, and a runtime error
// passes out of it to the test.
class ExportRunTest : public test::FaultDataDirTest {
 protected:
  // Loads the data as the start-up leaves it and runs the export with the
  // keys queued on h.
  void Run(const std::vector<std::string>& args = {"nvx_expo"},
           const std::string& dataPath = "C:\\NORVA") {
    help_ = std::make_unique<Help>(h_.screen(), fault_, "/prog");
    // Takes *help_, so the Help has to be made first. Both are made anew by each Run, which lets a
    // test call it in a loop.
    prog_ = std::make_unique<ExportProgram>(h_.screen(), *help_, paths_);
    prog_->args = args;
    prog_->dataPath = dataPath;
    // Far above 32768 bytes, the least that loads without the low-memory warning; that warning
    // would take a key queued for the export.
    prog_->freeMemory = [] { return uint64_t{1} << 30; };
    prog_->clock = SteppingClock();
    LoadExportData(*prog_);
    RunExport(*prog_);
  }

  // Reads through mem_ and not fault_, and gives "<missing>" for a file that cannot be opened, so
  // absence can be compared like content.
  std::string File(const std::string& dir, const std::string& name) {
    return test::ReadHostFile(*mem_, dir + "/" + name);
  }
  std::map<std::string, std::string> Inventory() {
    std::map<std::string, std::string> out;
    for (const char* f : kInventoryFiles) out[f] = File("/c/NORVA", f);
    return out;
  }

  HeadlessScreen h_;
  std::unique_ptr<Help> help_;
  std::unique_ptr<ExportProgram> prog_;
};

TEST_F(ExportRunTest, RulesInventoryGivesTheExpectedFilesAndSummary) {
  test::BuildRulesInventory(files_);
  const auto before = Inventory();
  std::vector<std::string> rangeLines;
  // Runs at each read of a key. Only the first read finds rangeLines empty, so the rows are kept
  // as they stood before any key was taken.
  h_.script().OnRead([&](Screen&, int) {
    if (rangeLines.empty()) rangeLines = {h_.TrimmedRow(1), h_.TrimmedRow(2)};
  });
  h_.Keys({key::kEnter, key::kEsc});
  // Building the inventory writes files too; without the reset its calls would count against the
  // limit of five below.
  fault_.ResetCounts();
  Run();

  for (const char* f : kExportFiles)
    EXPECT_EQ(File("/c/NORVA", f), test::ExpectedExportFile(f)) << f;
  // Read only: not a byte of the inventory changed.
  EXPECT_EQ(Inventory(), before);
  // One write call per file: the rows went through its buffer.
  EXPECT_LE(fault_.Calls(FsCall::kWrite), 5u);

  EXPECT_EQ(rangeLines, (std::vector<std::string>{"START EXPORT AT...ALPHA \"QUOTED\" TITLE",
                                                  "  END EXPORT AT...DESC 240"}));
  // The 14 equals the seven entries each of ALPHA and BETA, held-back ones included. The quantity
  // 13 is 9 from ALPHA and 4 from BETA, without the three wrongly typed entries and the repeated
  // issue 10. Artist rows are 4 for ALPHA and 5 for BETA. Six names are the seven stored creators
  // less the second 1001. The 7 errors are three types, two repeats and two descriptions over 200
  // characters.
  const std::vector<std::string> summary = {
      "Total number of title records written = 5", "                issue records written = 14",
      "               artist records written = 9", "                 issues written (qty) = 13",
      "          author_name records written = 6", "",
      "     type fields converted to gimmick = 2", "                error flagged records = 7",
  };
  const int top = h_.FindRow(summary[0]);
  ASSERT_GT(top, 0) << h_.Dump();
  // Each row is cut to the length of its expected text, so what stands further right is not
  // compared; the empty entry only holds the place of a row.
  for (size_t i = 0; i < summary.size(); ++i)
    EXPECT_EQ(h_.TrimmedRow(top + static_cast<int>(i)).substr(0, summary[i].size()), summary[i]);
  EXPECT_TRUE(h_.Contains("Exporting: AUTHOR NAMES database"));
}

TEST_F(ExportRunTest, DarloKeepsStoredTitleNumbers) {
  struct Case {
    std::vector<std::string> args;
    std::string firstTitleRow;
  };
  // Title 7 goes out as 2007, that is with 2000 added, unless the argument is DARLO in capitals.
  for (const Case& c : {Case{{"nvx_expo"}, "2007,\"ONE\",,,,\"\"\r\n"},
                        Case{{"nvx_expo", "DARLO"}, "7,\"ONE\",,,,\"\"\r\n"},
                        Case{{"nvx_expo", "darlo"}, "2007,\"ONE\",,,,\"\"\r\n"}}) {
    test::InventoryBuilder b(files_);
    b.Creators({test::CreatorRec(10, "Adams, Neal")}, {});
    b.Title(7, "ONE", {test::MakeEntry("", 3, 2, 1, 1.0, 2.0)});
    b.Finish();
    h_.Keys({key::kEnter, key::kEsc});
    Run(c.args);
    EXPECT_EQ(File("/c/NORVA", "titles.txt"), c.firstTitleRow) << c.args.size();
    // Takes the number, its comma and the two characters after it: for "2007" the comma is at 4,
    // so 7 characters, "2007,3,".
    EXPECT_EQ(File("/c/NORVA", "issues.txt").substr(0, c.firstTitleRow.find(',') + 3),
              c.firstTitleRow.substr(0, c.firstTitleRow.find(',')) + ",3,");
  }
}

TEST_F(ExportRunTest, ExportDirectoryField) {
  const std::string longPath = "C:\\NORVA\\A_DIRECTORY_WITH_A_LONG_NAME";  // 37 characters
  mem_->MakeDirectory("/c/NORVA/A_DIRECTORY_WITH_A_LONG_NAME");
  mem_->MakeDirectory("/c/NORVA/A_DIRECTORY_WITH_A_LO");  // the path cut to 30
  struct Case {
    std::string dataPath;
    std::vector<int> keys;
    std::string offered;  // the field as shown
    std::string hostDir;  // where the files go
  };
  // Enter takes the text of the field, so a path cut to 30 characters is also where the files go.
  // Esc drops the field and keeps the whole data path, although the cut one was shown.
  const std::vector<Case> cases = {
      {"C:\\NORVA", {key::kEnter}, "C:\\NORVA", "/c/NORVA"},
      {longPath,
       {key::kEnter},
       "C:\\NORVA\\A_DIRECTORY_WITH_A_LO",
       "/c/NORVA/A_DIRECTORY_WITH_A_LO"},
      {longPath,
       {key::kEsc},
       "C:\\NORVA\\A_DIRECTORY_WITH_A_LO",
       "/c/NORVA/A_DIRECTORY_WITH_A_LONG_NAME"},
  };
  for (const Case& c : cases) {
    test::InventoryBuilder b(DataFiles(paths_, c.dataPath));
    b.Creators({test::CreatorRec(10, "Adams, Neal")}, {});
    b.Title(1, "ONE", {});
    b.Finish();
    std::string shown;
    // The prompt fills columns 1 to 23 of row 4, so the field starts at column 24.
    h_.script().OnRead([&](Screen&, int) {
      if (shown.empty()) shown = h_.Text(24, 4, 30);
    });
    for (int k : c.keys) h_.Key(k);
    h_.Key(key::kEsc);
    Run({"nvx_expo"}, c.dataPath);
    // The callback refers to shown, which ends with this round of the loop, so it must be taken
    // off before then.
    h_.script().OnRead({});
    EXPECT_EQ(shown.substr(0, c.offered.size()), c.offered) << c.dataPath;
    EXPECT_EQ(File(c.hostDir, "titles.txt"), "2001,\"ONE\",,,,\"\"\r\n") << c.hostDir;
    EXPECT_EQ(h_.Text(1, 4, 23), "Export drive and path? ");
  }
}

TEST_F(ExportRunTest, PauseShowsTheBoxAndGoesOn) {
  test::BuildRulesInventory(files_);
  bool sawPaused = false;
  h_.script().OnRead(
      [&](Screen&, int) { sawPaused = sawPaused || h_.Text(35, 24, 12) == " <<Paused>> "; });
  // Enter typed during the export pauses it; other keys leave the box up,
  // Enter goes on.
  h_.Key(key::kEnter).TypeAhead({key::kEnter}).Keys({'x', key::kEnter, key::kEsc});
  Run();
  EXPECT_TRUE(sawPaused) << h_.Dump();
  for (const char* f : kExportFiles)
    EXPECT_EQ(File("/c/NORVA", f), test::ExpectedExportFile(f)) << f;
  // No key may be left over: had the x closed the box, the keys after it would have been taken at
  // other places.
  EXPECT_EQ(h_.script().Left(), 0u);
}

TEST_F(ExportRunTest, EscAbortsAfterTheCurrentEntryAndStillWritesAuthors) {
  test::BuildRulesInventory(files_);
  // Paused after the first entry; Esc typed while paused aborts after the
  // second one.
  h_.Key(key::kEnter).TypeAhead({key::kEnter}).Key(key::kEnter).TypeAhead({key::kEsc});
  h_.Key(key::kEsc);
  Run();
  // Issues 2 and 3 are the first two entries, ahead of issue 1, which has a printing type where
  // these have none.
  EXPECT_EQ(File("/c/NORVA", "issues.txt"),
            "2007,2,\"\",\"VF\", , ,     1.25,     4.00,2, , ,\"\"\r\n"
            "2007,3,\"\",\"FN\", , ,     0.75,     1.50,1, , ,\"\"\r\n");
  // The title row is written even though the title was cut short. Description lines are joined
  // with nothing between them, hence RUNOF, and their quotation marks become apostrophes while
  // those of the name stay.
  EXPECT_EQ(File("/c/NORVA", "titles.txt"),
            "2007,\"ALPHA \"QUOTED\" TITLE\",,,,\"A 'GREAT' RUNOF COMICS\"\r\n");
  EXPECT_EQ(File("/c/NORVA", "authors.txt"), test::ExpectedExportFile("authors.txt"));
  EXPECT_TRUE(h_.Contains("<<Aborted!>>")) << h_.Dump();
  EXPECT_GT(h_.FindRow("Total number of title records written = 1"), 0) << h_.Dump();
  EXPECT_GT(h_.FindRow("                issue records written = 2"), 0) << h_.Dump();
}

TEST_F(ExportRunTest, MissingExportDirectoryFailsBeforeAnyFile) {
  test::BuildRulesInventory(files_);
  // Goes to the end of the offered C:\NORVA, so that the typed text is added to it.
  h_.Keys({key::kEnd});
  h_.Type("\\NOWHERE");
  h_.Keys({key::kEnter});
  try {
    Run();
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()), "Runtime error 3 at create C:\\NORVA\\NOWHERE\\titles.txt");
  }
  // Nothing may land in the data directory in place of the missing one.
  for (const char* f : kExportFiles) EXPECT_EQ(File("/c/NORVA", f), "<missing>") << f;
}

TEST_F(ExportRunTest, AWriteErrorEndsTheRun) {
  test::BuildRulesInventory(files_);
  // Set after the inventory is built, so that the failing writes are the export's own.
  fault_.FailFrom(FsCall::kWrite, 1, kErrWriteFailed);
  h_.Keys({key::kEnter, key::kEsc});
  EXPECT_THROW(Run(), RuntimeError);
}

// An earlier export's files that the file system put aside are closed by
// the time the files are, and a failed close of one is the runtime error.
TEST(ExportFilesTest, FilesPutAsideAreLetGoOfBeforeCloseEnds) {
  // Every operation but Close fails, so any other use of the old file would show. The flag is
  // reached by pointer because the object may be destroyed before the test looks; it is set even
  // when Close reports a failure.
  struct Aside : RandomFile {
    Aside(bool* closedFlag, IoCode closeCode) : closed(closedFlag), code(closeCode) {}
    IoCode ReadAt(uint64_t, void*, size_t, size_t*) override { return kErrFileNotOpen; }
    IoCode WriteAt(uint64_t, const void*, size_t) override { return kErrFileNotOpen; }
    IoCode Size(uint64_t*) override { return kErrFileNotOpen; }
    IoCode Truncate(uint64_t) override { return kErrFileNotOpen; }
    IoCode Sync() override { return kErrFileNotOpen; }
    IoCode Close() override {
      *closed = true;
      return code;
    }
    bool* closed;
    IoCode code;
  };
  // Puts issues.txt and artist.txt aside; the close of artist's fails when
  // asked to.
  struct PuttingAside : ForwardingFileSystem {
    using ForwardingFileSystem::ForwardingFileSystem;
    // Leaves *old untouched for the other files, which therefore have nothing put aside to close.
    IoCode Recreate(const std::string& path, std::unique_ptr<RandomFile>* file,
                    std::unique_ptr<RandomFile>* old) override {
      const bool artist = path.ends_with("artist.txt");
      if (artist || path.ends_with("issues.txt"))
        *old = std::make_unique<Aside>(artist ? &artistClosed : &issuesClosed,
                                       artist ? artistCode : 0);
      return Create(path, file);
    }
    bool issuesClosed = false;
    bool artistClosed = false;
    IoCode artistCode = 0;
  };
  for (const IoCode code : {IoCode{0}, IoCode{kErrWriteFailed}}) {
    SCOPED_TRACE(code);
    auto mem = NewMemFileSystem();
    ASSERT_EQ(mem->MakeDirectory("/c"), 0);
    PuttingAside fs(*mem);
    fs.artistCode = code;
    DosPaths paths(fs, DriveMap{{{'C', "/c"}}}, "/c");
    ExportFiles files(paths, "C:");
    files.Create();
    files.issues.WriteLine("row");
    if (code == 0) {
      files.Close();
    } else {
      try {
        files.Close();
        FAIL() << "no error";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(std::string(e.what()), "Runtime error 101 at close C:\\artist.txt");
      }
    }
    // Checked in both rounds: the failing close of artist's old file must not keep the other one
    // from being closed.
    EXPECT_TRUE(fs.issuesClosed);
    EXPECT_TRUE(fs.artistClosed);
    // The new files are written out and closed either way.
    EXPECT_EQ(test::ReadHostFile(*mem, "/c/issues.txt"), "row\r\n");
  }
}

}  // namespace
}  // namespace norva
