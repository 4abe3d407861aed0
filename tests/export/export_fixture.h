// Small inventories for the export's tests, written through the store into
// any file system (in memory for the screen tests, the real one for the
// terminal tests), and the expected export files beside the tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "store/creator_names.h"
#include "store/dos_path.h"
#include "store/fs.h"
#include "store/issue_list.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/title_directory.h"
#include "tests/support/inventory.h"

namespace norva::test {

inline CreatorRecord CreatorRec(uint16_t number, std::string_view name) {
  CreatorRecord r;
  r.number = number;
  r.name = name;
  return r;
}

// Builds the five inventory files and both creator files of one data
// directory. Titles, descriptions and entries go in through the store's own
// writers (InsertTitle, WriteTitleIssues, RewriteDirectory).
class InventoryBuilder {
 public:
  explicit InventoryBuilder(const DataFiles& files) : files_(files) {
    Blank(kTitle1File, TitleRecord::Blank());
    Blank(kTitle2File, TitleTotalsRecord::Blank());
    Blank(kTitle3File, TitleDescriptionLine::Blank());
    Blank(kMain1File, IssueShortRecord::Blank());
    Blank(kMain2File, IssueFullRecord::Blank());
  }

  void Title(uint16_t number, std::string_view name, const std::vector<IssueEntry>& entries,
             const std::vector<std::string>& description = {}) {
    TitleRecord r = TitleWithoutEntries(number, name);
    if (!description.empty()) {
      RecordFile f(files_.fs(), files_.HostPath(kTitle3File), "title3",
                   TitleDescriptionLine::kSize);
      f.Open(OpenMode::kReadWrite);
      r.firstLine = static_cast<int16_t>(f.count());
      for (const std::string& text : description) {
        TitleDescriptionLine line;
        line.titleNumber = number;
        line.text.Assign(text);
        uint8_t buf[TitleDescriptionLine::kSize];
        line.EncodeTo(buf);
        f.Append(buf);
      }
      f.Close();
    }
    inv_.directory.InsertTitle(r);
    if (number > inv_.directory.highestTitleNumber) inv_.directory.highestTitleNumber = number;
    FreeIssueList(inv_.issues);
    for (IssueEntry e : entries) {
      e.titleNumber = number;
      InsertIssue(inv_.issues, e, false, false);
    }
    inv_.current = CurrentTitle{};
    inv_.current.number = number;
    WriteTitleIssues(files_, inv_);
  }

  void Creators(const std::vector<CreatorRecord>& master,
                const std::vector<CreatorRecord>& personal) {
    Records(files_.ProgramFile(kMasterReadFile), master);
    Records(files_.HostPath(kAuthorsWriteFile), personal);
  }

  void Finish() { RewriteDirectory(files_, inv_); }

 private:
  template <typename R>
  void Blank(std::string_view leaf, const R& r) {
    Records(files_.HostPath(leaf), std::vector<R>{r});
  }
  template <typename R>
  void Records(const std::string& host, const std::vector<R>& records) {
    std::vector<uint8_t> bytes(records.size() * R::kSize);
    for (size_t i = 0; i < records.size(); ++i) records[i].EncodeTo(bytes.data() + i * R::kSize);
    WriteWholeFile(files_.fs(), host, host, bytes, false);
  }

  DataFiles files_;
  Inventory inv_;
};

// A text of n characters: the letter repeated, the last one a digit so that
// a cut shows where it fell.
inline std::string Chars(size_t n, char letter) {
  std::string s(n, letter);
  if (n > 0) s.back() = static_cast<char>('0' + n % 10);
  return s;
}

// One inventory for the rules of the rows: condition codes, printings and
// type errors, creator rows, repeats, descriptions at and over the limit,
// quotation marks, a title without entries and a creator in both files.
inline void BuildRulesInventory(const DataFiles& files) {
  InventoryBuilder b(files);
  b.Creators({CreatorRec(10, "Adams, Neal"), CreatorRec(11, "Byrne, John"),
              CreatorRec(12, "Kirby, \"Jack\""), CreatorRec(13, "Miller, Frank")},
             {CreatorRec(1000, "Byrne, John"), CreatorRec(1001, "Zeck, Mike"),
              CreatorRec(1001, "Zeck, Mike")});
  b.Title(7, "ALPHA \"QUOTED\" TITLE",
          {
              // Writer who is also inker 1, with a cover artist; quotation
              // marks in the comment.
              MakeEntry("1ST PRT", 1, 2, 1, 3.50, 10.00, "SIGNED \"BY\" ADAMS",
                        {10, 11, 0, 0, 0, 10, 0}),
              // A cover artist alone: row 1 stays unused.
              MakeEntry("", 2, 3, 2, 1.25, 4.00, {}, {0, 13, 0, 0, 0, 0, 0}),
              // A creator neither file holds is left out.
              MakeEntry("", 3, 6, 1, 0.75, 1.50, {}, {12, 0, 0, 999, 0, 0, 0}),
              MakeEntry("", 4, 11, 3, 2.00, 2.50),
              MakeEntry("", 5, 0, 1, 1.00, 1.00),
              MakeEntry("", 6, 14, 1, 12345.67, 99999.99),
              // Small letters are no printing designation.
              MakeEntry("1st prt", 7, 2, 1, 1.00, 2.00),
          },
          {"A \"GREAT\" RUN", "", "OF COMICS"});
  b.Title(8, "BETA",
          {
              MakeEntry("", 10, 2, 1, 1.00, 2.00, "FIRST", {11, 0, 0, 0, 0, 0, 0}),
              // Differs in its comment and creators only: a repeated entry.
              MakeEntry("", 10, 2, 1, 1.00, 2.00, "SECOND", {13, 0, 0, 0, 0, 0, 0}),
              // Differs in condition: exported, without artist rows.
              MakeEntry("", 11, 2, 1, 1.00, 2.00, {}, {11, 0, 0, 13, 0, 0, 0}),
              MakeEntry("", 11, 5, 1, 1.00, 2.00, {}, {13, 0, 0, 0, 0, 0, 0}),
              // Held back for its type, and still remembered: the next one
              // is repeated as well as wrongly typed.
              MakeEntry("2ND", 12, 2, 1, 1.00, 2.00),
              MakeEntry("2ND", 12, 2, 1, 1.00, 2.00, "AGAIN"),
              MakeEntry("5TH PRT", 13, 2, 1, 1.00, 2.00, {}, {1001, 1000, 0, 0, 0, 0, 0}),
          });
  b.Title(9, "DESC 200", {}, {Chars(60, 'A'), Chars(60, 'B'), Chars(60, 'C'), Chars(20, 'D')});
  b.Title(10, "DESC 201", {},
          {Chars(40, 'A'), Chars(40, 'B'), Chars(40, 'C'), Chars(40, 'D'), Chars(40, 'E'),
           Chars(1, 'F')});
  b.Title(11, "DESC 240", {},
          {Chars(60, 'A'), Chars(59, 'B') + "\"", Chars(60, 'C'), Chars(60, 'D')});
  b.Finish();
}

// An expected export file of tests/export/expected, kept with LF line ends;
// every line of the export ends in CR LF.
inline std::string ExpectedExportFile(const std::string& name) {
  std::ifstream in(std::string(NORVA_EXPORT_EXPECTED_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string out;
  for (char c : text.str()) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

inline std::string ReadHostFile(FileSystem& fs, const std::string& path) {
  std::unique_ptr<RandomFile> f;
  if (fs.Open(path, OpenMode::kRead, &f) != 0) return "<missing>";
  uint64_t size = 0;
  f->Size(&size);
  std::string out(size, '\0');
  size_t got = 0;
  if (size > 0) f->ReadAt(0, out.data(), out.size(), &got);
  out.resize(got);
  return out;
}

}  // namespace norva::test
