// nvxconv3 in a pseudo-terminal on a temporary installation (drive C:
// inside it, the data in C:\norva), then the converted directory opened by
// norvaprg and checked with the check tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "startup/config_file.h"
#include "startup/pointer_file.h"
#include "startup/text_file.h"
#include "store/dos_path.h"
#include "store/records_v2.h"
#include "tests/convert/convert_fixture.h"
#include "tests/support/e2e.h"
#include "tools/nvx_check/check.h"

namespace norva {
namespace {

namespace fs = std::filesystem;
using test::SessionOptions;
using test::TempInstall;
using test::TermSession;
using testing::TitleV2;
using testing::V2;

// Binary mode keeps the DOS line ends as they are. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Spit(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// The buffer gets its full size first because EncodeTo writes in place: record i starts at i *
// R::kSize, so the third record begins at 2 * R::kSize.
template <class R>
std::string Records(const std::vector<R>& records) {
  std::string out(records.size() * R::kSize, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    records[i].EncodeTo(reinterpret_cast<uint8_t*>(out.data()) + i * R::kSize);
  return out;
}

// Every file of a directory with its bytes.
std::map<std::string, std::string> Listing(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename()] = Slurp(e.path());
  return files;
}

class ConverterE2e : public ::testing::Test {
 protected:
  // data_ is built from inst_, so inst_ must stay declared before it. Each test gets its own
  // installation with an old pointer file and the two old data files.
  ConverterE2e() : inst_(TempInstall::Create()), data_(fs::path(inst_.driveC()) / "norva") {
    fs::create_directories(data_);
    PointerSettings p = DefaultPointerSettings();
    std::vector<std::string> lines =
        SplitTextLines(FormatPointerFile(p, PointerLayout::kConverter));
    // Index 3 is the version line, and 2.5 marks the directory as old data. The whole text is kept
    // in pointer_ to compare with the saved copy later.
    lines[3] = "2.5";
    pointer_ = JoinDosLines(lines);
    Spit(data_ / "NVX_PNTR.NRV", pointer_);
    // The recorded figures of the two live titles add up to 3 + 2 = 5 copies, value 12.00 + 5.00 =
    // 17.00 and cost 6.00 + 2.50 = 8.50. The deleted title's 4 copies do not count.
    Spit(data_ / "TITLESV2.NRV", Records(std::vector<TitleRecordV2>{
                                     TitleV2(1, "ZORRO", 3, 0, 6.0, 12.0),
                                     TitleV2(5, "*DELETE", 4),
                                     TitleV2(2, "AKIRA", 2, 0, 2.5, 5.0),
                                 }));
    // The entries of titles 1 and 2 give the same figures: 1 + 2 + 1 + 1 = 5 copies, value 2 + 8 +
    // 3 + 4 = 17 and cost 1 + 4 + 1.5 + 2 = 8.5. The entry of title 5 is the one reported as not
    // converted.
    Spit(data_ / "MAIN.NRV", Records(std::vector<IssueRecordV2>{
                                 V2(2, "REG", 1, 1, 1.0, "", 2, 2.0),
                                 V2(1, "ann", 1, 2, 2.0, "", 4, 4.0),
                                 V2(5, "X", 1, 1, 1.0),
                                 V2(2, "REG", 2, 1, 1.5, "signed", 2, 3.0),
                                 V2(1, "ann", 1, 1, 2.0, "", 4, 4.0),
                             }));
  }

  // This helper returns a value, so it can only use EXPECT: the ASSERT macros need a void
  // function. A prompt that never appears is noted, and the session is still handed back.
  std::unique_ptr<TermSession> Start(bool fastDelays = true, int rows = 25) {
    SessionOptions o;
    o.program = "nvxconv3";
    o.cwd = inst_.programDir();
    o.env = inst_.Env();
    if (!fastDelays) o.env["NORVA_FAST_DELAYS"] = "0";
    o.rows = rows;
    auto s = std::make_unique<TermSession>(o);
    EXPECT_TRUE(s->WaitForText("NORVA drive letter/directory path")) << s->Dump();
    s->Send("Enter");  // C:\, then its norva subdirectory
    return s;
  }

  // The intro screen, up to the question.
  static void ToQuestion(TermSession& s) {
    // A fatal failure in here ends only this helper, not the test that called it. FindRow gives 0
    // when the text is nowhere on the screen, as rows count from 1.
    ASSERT_TRUE(s.WaitForText(" Press <SPACE> to continue ")) << s.Dump();
    EXPECT_NE(s.FindRow("NORVA INVENTORY SYSTEM database converter"), 0);
    EXPECT_EQ(s.Row(10), "         Please make a backup copy of your database before you attempt")
        << s.Dump();
    EXPECT_EQ(s.Row(11), "         to convert NVX database files v2.xx to the new format of v3.00")
        << s.Dump();
    s.Send("Space");
    ASSERT_TRUE(s.WaitForText("Ready to start the conversion process? ")) << s.Dump();
  }

  static void Ends(TermSession& s) {
    int code = -1;
    ASSERT_TRUE(s.WaitForExit(&code)) << s.Dump();
    EXPECT_EQ(code, 0) << s.Dump();
  }

  TempInstall inst_;
  fs::path data_;
  std::string pointer_;
};

TEST_F(ConverterE2e, NoAtTheQuestionWritesNothing) {
  // Names and bytes are both compared later, so an added file would show as well as a changed one.
  const std::map<std::string, std::string> before = Listing(data_);
  auto s = Start();
  ToQuestion(*s);
  s->Send("Enter");  // the default answer, No
  ASSERT_TRUE(s->WaitForText(" Halting conversion process...")) << s->Dump();
  Ends(*s);
  EXPECT_EQ(Listing(data_), before);
}

TEST_F(ConverterE2e, AKeyOtherThanSpaceTakesTheBoxDownAndShowsItAgain) {
  // Real delays are needed here: the box is gone only for a moment, and the wait for its absence
  // has to catch that moment.
  auto s = Start(false);
  ASSERT_TRUE(s->WaitForText(" Press <SPACE> to continue ")) << s->Dump();
  s->Type("x");
  ASSERT_TRUE(s->WaitForNoText(" Press <SPACE> to continue ")) << s->Dump();
  ASSERT_TRUE(s->WaitForText(" Press <SPACE> to continue ")) << s->Dump();
  EXPECT_EQ(s->FindRow("Ready to start"), 0) << s->Dump();
  ToQuestion(*s);
  s->Type("n");
  s->Send("Enter");
  Ends(*s);
}

TEST_F(ConverterE2e, ConversionReportThenTheProgramsOpenTheDirectory) {
  auto s = Start();
  ToQuestion(*s);
  s->Type("y");
  s->Send("Enter");
  Ends(*s);
  // The report as printed once the terminal is given back; the first steps'
  // lines have scrolled away above it.
  const std::vector<std::string> expected = {
      "           Updating \"NVX_PNTR.NRV\"...Done",
      "",
      "Conversion process complete...now load NORVA INVENTORY SYSTEM v3.00",
      "",
      "",
      "",
      "***The following figures SHOULD match with your old version's statistics",
      "screen. If not, delete the files MAIN_1, and MAIN_2, run the restructuring",
      "utility in your old pre-v3.00 NVX, copy NVX_PNTR.V2 back to NVX_PNTR.NRV",
      "and then re-run this converter.",
      "If problems remain, contact the supplier of your NORVA INVENTORY SYSTEM.",
      "",
      "BEFORE v3.00                v3.00 STATS",
      "============                ===========",
      "        5 = Total base count =  5",
      "$   17.00 = Total base value = $17.00",
      "$    8.50 = Total base cost  = $8.50",
      "",
      "Entries found in MAIN.NRV: 5 copies, value $17.00, cost $8.50",
      "MAIN.NRV holds entries of titles not converted (deleted or without copies): 1",
      "",
      "",
      "You may delete the files MAIN.NRV, TITLESV2.NRV when you have",
      "tested out the integrity of the new file format...",
  };
  // Anchored at the last line: the lines above it as far as the screen
  // still shows them (a sanitizer's exit notes may push the top away), the
  // comparison table at least.
  const int last = s->FindRow(expected.back());
  ASSERT_NE(last, 0) << s->Dump();
  // Rows are compared from the bottom up. With the last line on row 20, the 20 lines from
  // expected[4] on are checked. 12 is the least that still reaches the table's heading at
  // expected[12].
  const int shown = std::min<int>(last, static_cast<int>(expected.size()));
  ASSERT_GE(shown, 12) << s->Dump();
  for (int k = 0; k < shown; ++k) {
    const size_t i = expected.size() - 1 - static_cast<size_t>(k);
    EXPECT_EQ(s->Row(last - k), expected[i]) << i << "\n" << s->Dump();
  }

  // The old pointer file kept beside the new one, which says 3.19.
  EXPECT_EQ(Slurp(data_ / "NVX_PNTR.V2"), pointer_);
  EXPECT_EQ(SplitTextLines(Slurp(data_ / "NVX_PNTR.NRV")).at(3), "3.19");

  {
    // The check goes straight to the host directory, so the drive map is empty and data_ serves as
    // the current directory.
    DosPaths paths(*PosixFileSystem(), DriveMap{}, data_.string());
    DataFiles files(paths, data_.string());
    std::ostringstream report;
    EXPECT_EQ(CheckDataDirectory(files, report, CheckOptions{}), 0) << report.str();
    EXPECT_NE(report.str().find("TITLE 2 \"AKIRA\""), std::string::npos) << report.str();
  }

  // Run again: the data is current now.
  {
    auto again = Start();
    ASSERT_TRUE(again->WaitForText("Files already in correct format")) << again->Dump();
    Ends(*again);
  }

  // The database program opens the directory and shows a title's entries.
  for (const auto& e : fs::directory_iterator(inst_.programDir())) {
    std::string name = e.path().filename();
    // toupper needs an unsigned char value, as a negative char would be undefined. Names are
    // compared in capitals so that a CONFIG file in any spelling goes before the new one is
    // written.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "CONFIG.NRV") fs::remove(e.path());
  }
  ConfigFile config;
  config.recentPaths = {"C:\\NORVA", "C:\\NORVA", "C:\\NORVA"};
  Spit(fs::path(inst_.programDir()) / "CONFIG.nrv",
       FormatConfig(config, ConfigLayout::kCurrent, TodayDateNumber()));
  SessionOptions o;
  o.program = "norvaprg";
  o.cwd = inst_.programDir();
  o.env = inst_.Env();
  o.keyWait = true;
  TermSession db(o);
  ASSERT_TRUE(db.AtKeyRead("NORVA drive letter/directory path")) << db.Dump();
  db.Send("Enter");
  ASSERT_TRUE(db.AtKeyRead("MAIN MENU")) << db.Dump();
  db.Type("e");
  ASSERT_TRUE(db.AtKeyRead("EDIT ROUTINE")) << db.Dump();
  db.Type("AKIRA");
  db.Send("Enter");
  ASSERT_TRUE(db.AtKeyRead("1/2")) << db.Dump();
  // The entry without a comment and the signed one are converted into different files, MAIN_1.NRV
  // and MAIN_2.NRV, yet they form one list of two here. Cost stands before value.
  EXPECT_NE(db.FindRow("REG     1     $1.00/    $2.00"), 0) << db.Dump();
  EXPECT_NE(db.FindRow("REG     2     $1.50/    $3.00"), 0) << db.Dump();
}

}  // namespace
}  // namespace norva
