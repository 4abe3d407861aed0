// The real nvx_edit in a pseudo-terminal on a temporary installation, with
// the creator files checked byte for byte afterwards, and norvaprg showing
// what the editor added.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "store/fs.h"
#include "store/records.h"
#include "tests/support/e2e.h"

namespace norva::test {
namespace {

using Bytes = std::vector<uint8_t>;

CreatorRecord Creator(uint16_t number, std::string_view name) {
  CreatorRecord r;
  r.number = number;
  r.name = name;
  return r;
}

// Records lie back to back with no header: record i starts at i * kSize. The expected files are
// built the same way, so whole files can be compared as bytes.
Bytes Encode(const std::vector<CreatorRecord>& records) {
  Bytes b(records.size() * CreatorRecord::kSize);
  for (size_t i = 0; i < records.size(); ++i)
    records[i].EncodeTo(b.data() + i * CreatorRecord::kSize);
  return b;
}

// Gives "name#number" for each whole record; a tail shorter than one record is skipped, so the
// one-byte answer for a missing file comes out as an empty list.
std::vector<std::string> Names(const Bytes& b) {
  std::vector<std::string> out;
  for (size_t at = 0; at + CreatorRecord::kSize <= b.size(); at += CreatorRecord::kSize) {
    CreatorRecord r = CreatorRecord::DecodeFrom(&b[at]);
    out.push_back(r.name.str() + "#" + std::to_string(r.number));
  }
  return out;
}

// Each test gets a fresh fixture and with it an installation of its own. The usual path is Start,
// which leads to the pick list, then Pick or AddName, then Finish, which ends the program; the
// files are read back only after that. The helpers check for a prompt before they answer it, so a
// changed dialog fails at the question concerned.
class EditorE2eTest : public ::testing::Test {
 protected:
  // Three master creators (3 to 5) and one personal creator (1000) make the 4 entries the totals
  // in the tests start from. The directory must exist before AUTHORS.NRV is written into it.
  void SetUp() override {
    ASSERT_EQ(fs_.MakeDirectory(data_), 0);
    master_ =
        Encode({Creator(3, "Adams, Neal"), Creator(4, "Byrne, John"), Creator(5, "Colan, Gene")});
    Write(inst_.programDir() + "/MST_AUTH.NRV", master_);
    personal_ = Encode({Creator(1000, "Mine, Mary")});
    Write(data_ + "/AUTHORS.NRV", personal_);
  }

  void Write(const std::string& path, const Bytes& b) {
    std::unique_ptr<RandomFile> f;
    ASSERT_EQ(fs_.Create(path, &f), 0) << path;
    // An empty vector still leaves a file of length 0, which differs from no file at all.
    if (!b.empty()) {
      ASSERT_EQ(f->WriteAt(0, b.data(), b.size()), 0);
    }
    ASSERT_EQ(f->Close(), 0);
  }
  // {0xEE} when the file does not exist.
  Bytes Read(const std::string& path) {
    std::unique_ptr<RandomFile> f;
    if (fs_.Open(path, OpenMode::kRead, &f) != 0) return {0xEE};
    uint64_t size = 0;
    f->Size(&size);
    Bytes b(size);
    size_t got = 0;
    f->ReadAt(0, b.data(), b.size(), &got);
    return b;
  }
  // A file of a directory whatever the case of its name, as the programs
  // find it.
  Bytes ReadIn(const std::string& dir, std::string_view name) {
    std::vector<DirEntry> entries;
    fs_.ListDirectory(dir, &entries);
    for (const DirEntry& e : entries) {
      // The four-iterator std::equal also compares lengths, so a name that merely begins alike
      // does not match. The casts are needed because std::tolower is undefined for negative char
      // values.
      if (std::equal(e.name.begin(), e.name.end(), name.begin(), name.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
          }))
        return Read(dir + "/" + e.name);
    }
    return {0xEE};
  }
  Bytes Master() { return ReadIn(inst_.programDir(), "MST_AUTH.NRV"); }
  Bytes Personal() { return ReadIn(data_, "AUTHORS.NRV"); }

  SessionOptions Options(const std::string& program) {
    return test::InstallSession(inst_, program);
  }

  // Starts the editor on C:\NORVA and brings it to the pick list; with a
  // merge file, merges it first (its questions are the caller's).
  std::unique_ptr<TermSession> Start(const std::string& mergeFile = {}) {
    // Checks here are EXPECT_ because gtest's ASSERT_ needs a function returning void; the session
    // is handed back even after a failed check.
    auto s = std::make_unique<TermSession>(Options("nvx_edit"));
    EXPECT_TRUE(s->AtKeyRead("Path?? c:\\norva")) << s->Dump();
    EXPECT_NE(s->FindRow("NORVA INVENTORY SYSTEM : AUTHORS File Editor v1.86 - 4/4/94"), 0);
    s->Key(key::kEnter);
    EXPECT_TRUE(s->AtKeyRead("Merge an auxillary file into your personal file? N")) << s->Dump();
    if (mergeFile.empty()) {
      s->Key(key::kEnter);
      EXPECT_TRUE(s->AtKeyRead("<<< NO ENTRY >>>")) << s->Dump();
      return s;
    }
    s->Type("y");
    s->Key(key::kEnter);
    EXPECT_TRUE(s->AtKeyRead("Merge path/filename?? c:\\")) << s->Dump();
    // The field already holds "c:\", so End goes behind it and only the rest is typed:
    // "c:\MERGE.NRV" becomes "MERGE.NRV". mergeFile must therefore start with those three
    // characters.
    s->Key(key::kEnd);
    s->Type(mergeFile.substr(3));
    s->Key(key::kEnter);
    return s;
  }

  // Chooses an entry by its first letters.
  void Pick(TermSession& s, std::string_view letters) {
    s.Type(letters);
    s.Key(key::kEnter);
  }
  void PickNewEntry(TermSession& s) {
    // Home goes to the "<<< NO ENTRY >>>" row wherever the highlight was, and the row below it is
    // "<<< NEW ENTRY >>>".
    s.Key(key::kHome);
    s.Key(key::kDown);
    s.Key(key::kEnter);
  }
  // Clears the "Edit: " field and types a name.
  void Retype(TermSession& s, std::string_view name) {
    ASSERT_TRUE(s.AtKeyRead("Edit: ")) << s.Dump();
    // From the end of the field, 23 backspaces clear any name up to that length; for a shorter one
    // the surplus has nothing left to delete. An empty name then leaves just Enter on an empty
    // field.
    s.Key(key::kEnd);
    for (int i = 0; i < 23; ++i) s.Key(key::kBackspace);
    s.Type(name);
    s.Key(key::kEnter);
  }
  // A new name through the dialog; master: the password typed for the
  // master listing, nullopt for the personal file.
  void AddName(TermSession& s, std::string_view typed, std::optional<std::string> master) {
    // Must start at the pick list. The outcome is left to the caller, so the same steps serve for
    // a right password, a wrong one and the personal file.
    PickNewEntry(s);
    ASSERT_TRUE(s.AtKeyRead("New Name:")) << s.Dump();
    s.Type(typed);
    s.Key(key::kEnter);
    ASSERT_TRUE(s.AtKeyRead("Correct ? N")) << s.Dump();
    s.Type("y");
    s.Key(key::kEnter);
    ASSERT_TRUE(s.AtKeyRead("Add this to the MASTER listing? N")) << s.Dump();
    // Enter takes the offered N, and no password is asked for then.
    if (!master) {
      s.Key(key::kEnter);
      return;
    }
    s.Type("y");
    s.Key(key::kEnter);
    ASSERT_TRUE(s.AtKeyRead("MASTER password:")) << s.Dump();
    s.Type(*master);
    s.Key(key::kEnter);
  }

  // Ends the editing; updateMaster answers the master question when it
  // is asked. Then the listing is declined and both prompts closed.
  void Finish(TermSession& s, std::optional<bool> updateMaster, const std::string& total) {
    // Choosing "<<< NO ENTRY >>>" is what ends the editing. With updateMaster nullopt the master
    // question must not come: if it did, the wait for the listing question would fail. The total
    // is that of the list in memory, so it counts changes even when the master file is not
    // updated.
    ASSERT_TRUE(s.AtKeyRead("<<< NO ENTRY >>>")) << s.Dump();
    s.Key(key::kHome);
    s.Key(key::kEnter);
    if (updateMaster) {
      ASSERT_TRUE(s.AtKeyRead("Do you want to update the MASTER file? N")) << s.Dump();
      EXPECT_EQ(s.Row(1), "** Changes have been made to master file**");
      if (*updateMaster) s.Type("y");
      s.Key(key::kEnter);
    }
    ASSERT_TRUE(s.AtKeyRead("Display author listing to screen? N")) << s.Dump();
    s.Key(key::kEnter);
    ASSERT_TRUE(s.AtKeyRead("Press <SPACE> to continue")) << s.Dump();
    EXPECT_NE(s.FindRow("Total of " + total + " author entries."), 0) << s.Dump();
    s.Key(key::kSpace);
    ASSERT_TRUE(s.AtKeyRead("Press <ESC> to continue")) << s.Dump();
    s.Type("x");  // only Esc closes it
    ASSERT_TRUE(s.AtKeyRead("Press <ESC> to continue")) << s.Dump();
    s.Key(key::kEsc);
    int code = -1;
    ASSERT_TRUE(s.WaitForExit(&code)) << s.Dump();
    EXPECT_EQ(code, 0);
  }

  FileSystem& fs_ = *PosixFileSystem();
  TempInstall inst_ = TempInstall::Create();
  // Members are initialised in the order declared, so inst_ has to stay above data_.
  std::string data_ = inst_.driveC() + "/NORVA";
  // The bytes last written by the test itself; comparing with them shows that a run left a file
  // untouched. A test that writes another starting file and compares later must set these too.
  Bytes master_, personal_;
};

// Without a personal file the highest number is master's 5, so the new names get 6 and 7 and the
// total goes from 3 to 4 and 5. A word starts after a space: "romita,john" has none, so its second
// part stays small, and repeated spaces are kept.
TEST_F(EditorE2eTest, NewNamesAreCapitalisedByWordsAndNorvaprgListsThem) {
  ASSERT_EQ(fs_.Remove(data_ + "/AUTHORS.NRV"), 0);  // a fresh data directory
  auto s = Start();
  AddName(*s, "lee,  stan   jr", std::nullopt);
  ASSERT_TRUE(s->AtKeyRead("6=Lee,  Stan   Jr   TOTAL entries = 4")) << s->Dump();
  AddName(*s, "romita,john", std::nullopt);
  ASSERT_TRUE(s->AtKeyRead("7=Romita,john   TOTAL entries = 5")) << s->Dump();
  Finish(*s, std::nullopt, "5");
  EXPECT_EQ(Names(Personal()), (std::vector<std::string>{"Lee,  Stan   Jr#6", "Romita,john#7"}));
  EXPECT_EQ(Master(), master_);

  // The database program, on the same directory made a data disk, offers
  // both names in its creator pick list.
  TermSession db(Options("norvaprg"));
  ASSERT_TRUE(db.AtKeyRead("NORVA drive letter/directory path")) << db.Dump();
  db.Key(key::kEnter);
  ASSERT_TRUE(db.AtKeyRead("Prepare disk for data use(y/n)?")) << db.Dump();
  db.Type("y");
  ASSERT_TRUE(db.AtKeyRead("MAIN MENU")) << db.Dump();
  db.Type("a");
  ASSERT_TRUE(db.AtKeyRead("TITLE NAME INPUT")) << db.Dump();
  db.Type("spawn");
  ASSERT_TRUE(db.AtKeyRead("TITLE: SPAWN")) << db.Dump();
  db.Key(key::kEnter);
  ASSERT_TRUE(db.AtKeyRead("\"SPAWN\"")) << db.Dump();
  db.Type("REG");
  for (int i = 0; i < 7; ++i) db.Key(key::kEnter);  // TYPE to QUANTITY
  db.Type("3");
  db.Key(key::kEnter);
  db.Key(key::kEnter);  // COMMENTS to WRITER
  ASSERT_TRUE(db.AtKeyRead("F4 = List of writers/authors")) << db.Dump();
  db.Key(key::kF4);
  ASSERT_TRUE(db.AtKeyRead("<<< NEW NAME (")) << db.Dump();
  // Adams comes from the master file in the program directory, the other two from AUTHORS.NRV in
  // the data directory: the pick list joins both.
  EXPECT_NE(db.FindRow("Adams, Neal"), 0) << db.Dump();
  EXPECT_NE(db.FindRow("Lee,  Stan   Jr"), 0) << db.Dump();
  EXPECT_NE(db.FindRow("Romita,john"), 0) << db.Dump();
}

// The first password differs from the right one just in its capital letter, so case counts. The
// second opens the record, but the new name stays in memory when the update is declined.
TEST_F(EditorE2eTest, WrongPasswordKeepsAMasterRecordClosedAndDecliningLeavesTheMasterFile) {
  auto s = Start();
  Pick(*s, "By");
  ASSERT_TRUE(s->AtKeyRead("MASTER password:")) << s->Dump();
  EXPECT_NE(s->FindRow("*** This is a MASTER (MST_AUTH.NRV) record ***"), 0);
  EXPECT_TRUE(s->CellAt(1, 20).blink);
  s->Type("Plank");
  s->Key(key::kEnter);
  ASSERT_TRUE(s->AtKeyRead("<<< NO ENTRY >>>")) << s->Dump();
  EXPECT_EQ(s->Row(22).substr(0, 10), "Incorrect.");
  EXPECT_EQ(s->FindRow("Plank"), 0) << "the typed password is never shown";

  Pick(*s, "By");
  ASSERT_TRUE(s->AtKeyRead("MASTER password:")) << s->Dump();
  s->Type("plank");
  s->Key(key::kEnter);
  ASSERT_TRUE(s->AtKeyRead("4 = Byrne, John")) << s->Dump();
  Retype(*s, "Byrne, J.");
  Finish(*s, false, "4");
  EXPECT_EQ(Master(), master_);
  EXPECT_EQ(Personal(), personal_);
}

TEST_F(EditorE2eTest, AnEmptiedMasterRecordIsWrittenEmptyAndTheLastMasterCreatorStaysMaster) {
  auto s = Start();
  Pick(*s, "Ad");
  ASSERT_TRUE(s->AtKeyRead("MASTER password:")) << s->Dump();
  s->Type("plank");
  s->Key(key::kEnter);
  Retype(*s, "");
  // The emptied entry still counts in this run, hence 4 and not 3.
  Finish(*s, true, "4");
  // The emptied record keeps its place and its number 3; just the name is gone.
  EXPECT_EQ(Master(),
            Encode({Creator(3, ""), Creator(4, "Byrne, John"), Creator(5, "Colan, Gene")}));
  EXPECT_EQ(Personal(), personal_);

  // Next run: the empty record is gone; Colan (number 5, above the master
  // count of 4) is still a master creator, and a new master name gets a
  // number no creator has.
  s = Start();
  EXPECT_EQ(s->FindRow("Adams, Neal"), 0) << s->Dump();
  // The list now holds 4, 5 and 1000. A new number is one above the highest of both files, so even
  // a master name gets 1001, and the total returns to 4.
  AddName(*s, "kirby, jack", "plank");
  ASSERT_TRUE(s->AtKeyRead("1001=Kirby, Jack   TOTAL entries = 4")) << s->Dump();
  Finish(*s, true, "4");
  // This second update also drops the empty record 3 from the file.
  EXPECT_EQ(Names(Master()),
            (std::vector<std::string>{"Byrne, John#4", "Colan, Gene#5", "Kirby, Jack#1001"}));
  EXPECT_EQ(Personal(), personal_);
}

// A refused password does not lose the name: it goes to the personal file as 1001, making 5
// entries.
TEST_F(EditorE2eTest, WrongPasswordOnAddDefaultsToThePersonalFile) {
  auto s = Start();
  AddName(*s, "kirby, jack", "wrong");
  ASSERT_TRUE(s->AtKeyRead("1001=Kirby, Jack   TOTAL entries = 5")) << s->Dump();
  EXPECT_NE(s->FindRow("Incorrect.  Defaulting to personal file."), 0) << s->Dump();
  Finish(*s, std::nullopt, "5");  // nothing allowed for the master: not asked
  EXPECT_EQ(Master(), master_);
  // The file is in name order, not number order: 1001 stands before 1000.
  EXPECT_EQ(Names(Personal()), (std::vector<std::string>{"Kirby, Jack#1001", "Mine, Mary#1000"}));
}

// Of the five records, 40 and 41 are names already in the master and personal files and pass
// without a question. 42 is asked about and accepted, which makes 43 a known name too; 44 is asked
// about and declined. One addition to 4 entries gives 5.
TEST_F(EditorE2eTest, MergeAsksOnlyForNewNamesAndOnceForARepeat) {
  Write(inst_.driveC() + "/MERGE.NRV",
        Encode({Creator(40, "Byrne, John"), Creator(41, "Mine, Mary"), Creator(42, "Romita, John"),
                Creator(43, "Romita, John"), Creator(44, "Buscema, John")}));
  auto s = Start("c:\\MERGE.NRV");
  ASSERT_TRUE(s->AtKeyRead("Add this to your file (y/n)?")) << s->Dump();
  EXPECT_EQ(s->Row(1), "Merging...");
  EXPECT_NE(s->Row(2).find("Romita, John"), std::string::npos) << s->Dump();
  s->Type("y");
  ASSERT_TRUE(s->AtKeyRead("Buscema, John")) << s->Dump();
  // The number in the merge file is not kept: 42 becomes 1001, the next one free in this list.
  EXPECT_EQ(s->Row(3), "Added as entry #1001");
  EXPECT_EQ(s->Row(4).find("New author:"), 0u) << "the repeat was not asked about: " << s->Dump();
  // A single key answers here, with no Enter after it.
  s->Type("n");
  ASSERT_TRUE(s->AtKeyRead("<<< NO ENTRY >>>")) << s->Dump();
  Finish(*s, std::nullopt, "5");
  EXPECT_EQ(Names(Personal()), (std::vector<std::string>{"Mine, Mary#1000", "Romita, John#1001"}));
  EXPECT_EQ(Master(), master_);
}

// 1695 personal and 3 master names fill the list at 1698 entries.
TEST_F(EditorE2eTest, AFullListShowsNoRoomAndRefusesAnAdditionLosingNothing) {
  std::vector<CreatorRecord> many;
  for (int i = 1; i <= 1695; ++i) {
    // Zero padding, as in 7 to "P0007", makes name order equal number order, so the file is
    // already sorted as the editor would write it.
    std::string n = std::to_string(i);
    many.push_back(
        Creator(static_cast<uint16_t>(1000 + i), "P" + std::string(4 - n.size(), '0') + n));
  }
  personal_ = Encode(many);
  Write(data_ + "/AUTHORS.NRV", personal_);
  auto s = Start();
  EXPECT_NE(s->FindRow("<<< NEW ENTRY (0) >>>"), 0) << s->Dump();
  PickNewEntry(*s);
  ASSERT_TRUE(s->AtKeyRead("No room for a new name: the list is full.")) << s->Dump();
  // The refusal comes before the dialog opens, and Finish then finds the pick list still in use.
  EXPECT_EQ(s->FindRow("New Name:"), 0);
  Finish(*s, std::nullopt, "1698");
  EXPECT_EQ(Personal(), personal_);
  EXPECT_EQ(Master(), master_);
}

TEST_F(EditorE2eTest, MissingMasterFileEndsWithItsLineAndCodeOne) {
  ASSERT_EQ(fs_.Remove(inst_.programDir() + "/MST_AUTH.NRV"), 0);
  ASSERT_EQ(fs_.Remove(data_ + "/AUTHORS.NRV"), 0);
  // Start cannot be used, as it waits for a pick list that this run does not reach.
  TermSession s(Options("nvx_edit"));
  ASSERT_TRUE(s.AtKeyRead("Path?? c:\\norva")) << s.Dump();
  s.Key(key::kEnter);
  ASSERT_TRUE(s.AtKeyRead("Merge an auxillary")) << s.Dump();
  s.Key(key::kEnter);
  int code = -1;
  ASSERT_TRUE(s.WaitForExit(&code)) << s.Dump();
  EXPECT_EQ(code, 1);
  EXPECT_NE(s.FindRow("MST_AUTH.NRV file is missing. Must be in same director as NVX_EDIT"), 0)
      << s.Dump();
  // The failed start must not leave a new personal file behind.
  EXPECT_EQ(Personal(), Bytes{0xEE});
}

TEST_F(EditorE2eTest, MasterPasswordIsChangedBySwitchAndTakenByTheNextRun) {
  SessionOptions o = Options("nvx_edit");
  o.args = {"--master-password"};
  {
    // The inner block ends this session before the next run starts on the same installation.
    TermSession s(o);
    ASSERT_TRUE(s.AtKeyRead("MASTER password:")) << s.Dump();
    s.Type("plank");
    s.Key(key::kEnter);
    ASSERT_TRUE(s.AtKeyRead("New MASTER password:")) << s.Dump();
    s.Type("Ink-Well");
    s.Key(key::kEnter);
    ASSERT_TRUE(s.AtKeyRead("New password again:")) << s.Dump();
    s.Type("Ink-Well");
    s.Key(key::kEnter);
    int code = -1;
    ASSERT_TRUE(s.WaitForExit(&code)) << s.Dump();
    EXPECT_EQ(code, 0);
    EXPECT_NE(s.FindRow("The MASTER password is changed."), 0) << s.Dump();
    EXPECT_EQ(s.FindRow("Ink-Well"), 0);
  }
  Bytes stored = ReadIn(inst_.programDir(), "NVX_EDIT.NRV");
  // Built from iterators, the string keeps zero bytes, so the search covers the whole file and not
  // just the part before the first zero.
  EXPECT_EQ(std::string(stored.begin(), stored.end()).find("Ink-Well"), std::string::npos);

  // The old password no longer opens a master record; the new one does.
  auto s = Start();
  Pick(*s, "Ad");
  ASSERT_TRUE(s->AtKeyRead("MASTER password:")) << s->Dump();
  s->Type("plank");
  s->Key(key::kEnter);
  ASSERT_TRUE(s->AtKeyRead("<<< NO ENTRY >>>")) << s->Dump();
  EXPECT_EQ(s->Row(22).substr(0, 10), "Incorrect.");
  Pick(*s, "Ad");
  ASSERT_TRUE(s->AtKeyRead("MASTER password:")) << s->Dump();
  s->Type("Ink-Well");
  s->Key(key::kEnter);
  // Reaching the "Edit: " field is the proof that the new password was stored and accepted; the
  // renamed record keeps number 3.
  Retype(*s, "Adams, N.");
  Finish(*s, true, "4");
  EXPECT_EQ(Names(Master()),
            (std::vector<std::string>{"Adams, N.#3", "Byrne, John#4", "Colan, Gene#5"}));
}

}  // namespace
}  // namespace norva::test
