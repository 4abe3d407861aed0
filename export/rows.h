// The rows of the five export files and the texts of the error report. A
// million rows are written straight into the output buffers (the Put forms,
// at a pointer with room for a row); the string forms append the same bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "store/records.h"

namespace norva {

// The successor's two-letter code of a condition grade; "VF" for a byte
// that is no grade. Inline, as the next one: both are asked for every entry.
inline std::string_view ExportConditionCode(uint8_t grade) {
  static constexpr std::string_view kCodes[] = {"VF", "MT", "NM", "VF", "VF", "FN", "FN", "VG",
                                                "VG", "GD", "GD", "FR", "FR", "PR", "CL"};
  return grade < std::size(kCodes) ? kCodes[grade] : kCodes[0];
}

// The printing text of a TYPE field: "" for an empty type, "1st print" ..
// "5th print" for the five designations (exact, capitals). Any other type
// is a type error: *known becomes false and the text is empty.
inline std::string_view PrintingText(std::string_view type, bool* known) {
  static constexpr char kTypes[5][8] = {"1ST PRT", "2ND PRT", "3RD PRT", "4TH PRT", "5TH PRT"};
  static constexpr std::string_view kTexts[5] = {"1st print", "2nd print", "3rd print", "4th print",
                                                 "5th print"};
  *known = type.empty();
  if (type.size() != 7) return {};
  // The digit picks the one designation the type can be.
  const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(type[0])) - '1';
  if (d >= 5 || std::memcmp(type.data(), kTypes[d], 7) != 0) return {};
  *known = true;
  return kTexts[d];
}

// Every quotation mark turned into an apostrophe, for texts inside a quoted
// field.
std::string QuotesToApostrophes(std::string_view text);

// Two decimals, rounded half away from zero, no padding ("3.50").
void AppendMoney(std::string& out, double value);
std::string MoneyText(double value);
// Right-aligned in `width` characters; a wider value is written in full.
void AppendMoneyWidth(std::string& out, double value, int width);

void AppendNumber(std::string& out, uint32_t n);

// Room every Put form below may take, line end included.
inline constexpr size_t kMaxRowBytes = 512;

// The text with every quotation mark turned into an apostrophe.
char* PutTurned(char* p, std::string_view text);

// The four role marks of one creator row.
struct CreatorMarks {
  bool writer = false;
  bool cover = false;
  bool pencils = false;
  bool inks = false;
};

// The exported title number and its comma, as every row of a title begins:
// formatted once per title.
class TitleField {
 public:
  explicit TitleField(uint32_t exportedTitle);
  // Writes the field at p (room for 12) and returns its end.
  char* PutAt(char* p) const;

 private:
  char text_[12] = {};
  size_t size_ = 0;
};

// One issues.txt row with its line end, the number, money and quantity
// read in place from a stored issue record (short or full); the comment as
// stored (its quotation marks are turned on the way).
char* PutIssueRow(char* p, const TitleField& title, const uint8_t* record,
                  std::string_view printing, std::string_view conditionCode,
                  std::string_view comment);
// One artist.txt row with its line end.
char* PutArtistRow(char* p, const TitleField& title, uint16_t issueNumber,
                   std::string_view printing, std::string_view name, const CreatorMarks& marks);

// One titles.txt row with its line end; `description` is the six lines
// joined, already turned and cut.
char* PutTitleRow(char* p, uint32_t exportedTitle, std::string_view name,
                  std::string_view description);

// One issues.txt row without its line end. `comment` has its quotation
// marks turned already.
void AppendIssueRow(std::string& out, uint32_t exportedTitle, const IssueEntry& entry,
                    std::string_view printing, std::string_view conditionCode,
                    std::string_view comment);
// One artist.txt row without its line end.
void AppendArtistRow(std::string& out, uint32_t exportedTitle, uint16_t issueNumber,
                     std::string_view printing, std::string_view name, const CreatorMarks& marks);
// One authors.txt row without its line end; the name as loaded.
void AppendAuthorRow(std::string& out, uint16_t number, std::string_view name);

// The report lines of a held-back entry.
std::string CheckLine(std::string_view titleName, const IssueEntry& entry);
std::string MoneyLine(const IssueEntry& entry);
std::string TypeErrorFileLine(std::string_view titleName, const IssueEntry& entry);

}  // namespace norva
