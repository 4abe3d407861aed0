#include "export/rows.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "store/le_fields.h"
#include "store/money_text.h"
#include "store/title_records.h"

namespace norva {
namespace {

// Money beyond this is no longer a whole number of cents in a double.
constexpr double kCentsLimit = 1e13;

// Half a cent goes up, as the money fields of the other programs show it.
// x less its whole part is exact below 2^52, where llround would cost a call
// per field. |value| < kCentsLimit.
inline long long RoundedCents(double value) {
  const double x = value * 100.0;
  long long cents = static_cast<long long>(x);
  const double rest = x - static_cast<double>(cents);
  if (rest >= 0.5) {
    ++cents;
  } else if (rest <= -0.5) {
    --cents;
  }
  return cents;
}

// Writes the money text at buf (room for 64) and returns its end.
char* PutCents(char* buf, double value) {
  if (!(std::fabs(value) < kCentsLimit)) {
    int n = std::snprintf(buf, 64, "%.2f", value);
    return buf + (n > 0 ? std::min(n, 63) : 0);
  }
  const long long cents = RoundedCents(value);
  const unsigned long long magnitude = static_cast<unsigned long long>(cents < 0 ? -cents : cents);
  char* p = buf;
  if (cents < 0) *p++ = '-';
  p = std::to_chars(p, buf + 60, magnitude / 100).ptr;
  const unsigned frac = static_cast<unsigned>(magnitude % 100);
  *p++ = '.';
  *p++ = static_cast<char>('0' + frac / 10);
  *p++ = static_cast<char>('0' + frac % 10);
  return p;
}

inline uint64_t DigitPair(uint32_t n) {
  uint16_t pair;
  std::memcpy(&pair, kDigitPairs + 2 * n, 2);
  return pair;
}

// Nine places of cents below 10^8 (up to 999999.99, as good as every amount
// of a collection): all six places of the whole part from three digit pairs,
// then its leading zeros but the last turned to blanks in one step (bytes lowest first, as on every
// machine this runs on), no loop and no branch on the number of digits.
inline char* PutCents9(char* p, uint32_t cents) {
  const uint32_t whole = cents / 100;
  const uint32_t low = whole % 10000;
  const uint64_t frac = DigitPair(cents % 100);
  // Put together in a register: stored in pieces and read back whole, the
  // bytes would wait for the pieces.
  uint64_t head = DigitPair(whole / 10000) | DigitPair(low / 100) << 16 |
                  DigitPair(low % 100) << 32 | uint64_t{'.'} << 48 | (frac & 0xff) << 56;
  // The first place (byte, lowest first) that is no '0', the sixth at most.
  const uint64_t notZero = (head ^ 0x3030303030303030) | (uint64_t{0xff} << 40);
  const unsigned blanks = static_cast<unsigned>(__builtin_ctzll(notZero)) / 8;
  const uint64_t mask = (uint64_t{1} << (8 * blanks)) - 1;
  head = (head & ~mask) | (0x2020202020202020 & mask);
  std::memcpy(p, &head, 8);
  p[8] = static_cast<char>(frac >> 8);
  return p + 9;
}

char* PutMoneyWidth(char* p, double value, int width) {
  if (width == 9 && value >= 0 && value < kCentsLimit) {
    const long long cents = RoundedCents(value);
    if (cents < 100000000) return PutCents9(p, static_cast<uint32_t>(cents));
  }
  char buf[64];
  const size_t len = static_cast<size_t>(PutCents(buf, value) - buf);
  if (len < static_cast<size_t>(width)) {
    std::memset(p, ' ', static_cast<size_t>(width) - len);
    p += static_cast<size_t>(width) - len;
  }
  std::memcpy(p, buf, len);
  return p + len;
}

// The cents of a stored amount of at least 0 and below 2^39, exactly as
// RoundedCents gives them from its double: the value has 40 significant bits,
// so a hundred times it is exact in a double and here in 64 bits. -1 for any
// other amount.
inline int64_t StoredCents(const uint8_t* p) {
  if (p[0] == 0) return 0;  // every form with exponent 0 is zero
  if ((p[5] & 0x80) != 0 || p[0] >= 168) return -1;
  const uint64_t mantissa = (uint64_t{1} << 39) | (static_cast<uint64_t>(p[5] & 0x7f) << 32) |
                            (uint64_t{p[4]} << 24) | (uint64_t{p[3]} << 16) |
                            (uint64_t{p[2]} << 8) | p[1];
  const uint64_t hundredfold = mantissa * 100;  // below 2^47
  const unsigned k = 168u - p[0];               // the value is mantissa / 2^k
  if (k >= 48) return 0;                        // below half a cent
  const uint64_t rest = hundredfold & ((uint64_t{1} << k) - 1);
  return static_cast<int64_t>((hundredfold >> k) + (rest >= (uint64_t{1} << (k - 1)) ? 1 : 0));
}

[[gnu::noinline]] char* PutStoredMoney9AsDouble(char* p, const uint8_t* money) {
  return PutMoneyWidth(p, Real48ValueAt(money), 9);
}

// PutMoneyWidth(value, 9) of a stored amount without going through a double.
[[gnu::always_inline]] inline char* PutStoredMoney9(char* p, const uint8_t* money) {
  const int64_t cents = StoredCents(money);
  if (cents < 0 || cents >= 100000000) [[unlikely]]
    return PutStoredMoney9AsDouble(p, money);
  return PutCents9(p, static_cast<uint32_t>(cents));
}

// Short texts (printings, codes) copied without a call.
inline char* PutText(char* p, std::string_view text) {
  if (text.size() <= 16) {
    for (char c : text) *p++ = c;
    return p;
  }
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

template <size_t N>
char* PutLiteral(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + N - 1;
}

void AppendCents(std::string& out, double value) {
  char buf[64];
  out.append(buf, PutCents(buf, value));
}

}  // namespace

std::string QuotesToApostrophes(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '"') c = '\'';
  return out;
}

void AppendMoney(std::string& out, double value) { AppendCents(out, value); }

std::string MoneyText(double value) {
  std::string out;
  AppendCents(out, value);
  return out;
}

void AppendMoneyWidth(std::string& out, double value, int width) {
  char buf[64];
  const size_t len = static_cast<size_t>(PutCents(buf, value) - buf);
  if (len < static_cast<size_t>(width)) out.append(static_cast<size_t>(width) - len, ' ');
  out.append(buf, len);
}

void AppendNumber(std::string& out, uint32_t n) {
  char buf[16];
  out.append(buf, PutNumber(buf, n));
}

char* PutTurned(char* p, std::string_view text) {
  for (char c : text) *p++ = c == '"' ? '\'' : c;
  return p;
}

TitleField::TitleField(uint32_t exportedTitle) {
  char* end = PutNumber(text_, exportedTitle);
  *end++ = ',';
  size_ = static_cast<size_t>(end - text_);
}

char* TitleField::PutAt(char* p) const {
  // The whole array in one fixed copy: the room behind the field is
  // overwritten by what follows.
  std::memcpy(p, text_, sizeof text_);
  return p + size_;
}

char* PutIssueRow(char* p, const TitleField& title, const uint8_t* record,
                  std::string_view printing, std::string_view conditionCode,
                  std::string_view comment) {
  p = title.PutAt(p);
  p = PutNumber(p, GetU16(record + kStoredIssueAt));
  p = PutLiteral(p, ",\"");
  p = PutText(p, printing);
  p = PutLiteral(p, "\",\"");
  p = PutText(p, conditionCode);
  p = PutLiteral(p, "\", , ,");
  p = PutStoredMoney9(p, record + kStoredCostAt);
  *p++ = ',';
  p = PutStoredMoney9(p, record + kStoredValueAt);
  *p++ = ',';
  p = PutNumber(p, record[kStoredQuantityAt]);
  p = PutLiteral(p, ", , ,\"");
  p = PutTurned(p, comment);
  return PutLiteral(p, "\"\r\n");
}

char* PutArtistRow(char* p, const TitleField& title, uint16_t issueNumber,
                   std::string_view printing, std::string_view name, const CreatorMarks& marks) {
  p = title.PutAt(p);
  p = PutNumber(p, issueNumber);
  p = PutLiteral(p, ",\"");
  p = PutText(p, printing);
  p = PutLiteral(p, "\",\"");
  p = PutText(p, name);
  *p++ = '"';
  const char writer = marks.writer ? 'X' : ' ';
  // The successor keeps two writer fields; both carry the one mark.
  const char marksText[10] = {',', writer,
                              ',', writer,
                              ',', marks.cover ? 'X' : ' ',
                              ',', marks.pencils ? 'X' : ' ',
                              ',', marks.inks ? 'X' : ' '};
  std::memcpy(p, marksText, sizeof marksText);
  p += sizeof marksText;
  return PutLiteral(p, ", , , \r\n");
}

// The string forms drop the line end of the Put forms.
void AppendIssueRow(std::string& out, uint32_t exportedTitle, const IssueEntry& entry,
                    std::string_view printing, std::string_view conditionCode,
                    std::string_view comment) {
  uint8_t record[IssueFullRecord::kSize];
  entry.ToFull(entry.titleNumber).EncodeTo(record);
  char buf[kMaxRowBytes];
  char* end = PutIssueRow(buf, TitleField(exportedTitle), record, printing, conditionCode, comment);
  out.append(buf, end - 2);
}

void AppendArtistRow(std::string& out, uint32_t exportedTitle, uint16_t issueNumber,
                     std::string_view printing, std::string_view name, const CreatorMarks& marks) {
  char buf[kMaxRowBytes];
  char* end = PutArtistRow(buf, TitleField(exportedTitle), issueNumber, printing, name, marks);
  out.append(buf, end - 2);
}

char* PutTitleRow(char* p, uint32_t exportedTitle, std::string_view name,
                  std::string_view description) {
  p = PutNumber(p, exportedTitle);
  p = PutLiteral(p, ",\"");
  p = PutText(p, name);
  p = PutLiteral(p, "\",,,,\"");
  p = PutText(p, description);
  return PutLiteral(p, "\"\r\n");
}

void AppendAuthorRow(std::string& out, uint16_t number, std::string_view name) {
  AppendNumber(out, number);
  out += ",\"";
  out += name;
  out += '"';
}

std::string CheckLine(std::string_view titleName, const IssueEntry& entry) {
  std::string out = "ERRORS.TXT---------> check: ";
  out += titleName;
  out += "  ";
  out += entry.type.view();
  out += " #";
  AppendNumber(out, entry.issueNumber);
  return out;
}

std::string MoneyLine(const IssueEntry& entry) {
  std::string out = "                            cost:";
  AppendMoney(out, entry.cost.ToDouble());
  out += "  value:";
  AppendMoney(out, entry.value.ToDouble());
  out += "  qty:";
  AppendNumber(out, entry.quantity);
  return out;
}

std::string TypeErrorFileLine(std::string_view titleName, const IssueEntry& entry) {
  std::string out = "TYPE FIELD: ";
  out += titleName;
  out += "  ";
  out += entry.type.view();
  out += " #";
  AppendNumber(out, entry.issueNumber);
  return out;
}

}  // namespace norva
