#include "export/rows.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace norva {
namespace {

constexpr std::array<std::string_view, 15> kCodes = {"VF", "MT", "NM", "VF", "VF", "FN", "FN", "VG",
                                                     "VG", "GD", "GD", "FR", "FR", "PR", "CL"};

struct Printing {
  std::string_view type;
  std::string_view text;
};
constexpr std::array<Printing, 5> kPrintings = {{{"1ST PRT", "1st print"},
                                                 {"2ND PRT", "2nd print"},
                                                 {"3RD PRT", "3rd print"},
                                                 {"4TH PRT", "4th print"},
                                                 {"5TH PRT", "5th print"}}};

// Money beyond this is no longer a whole number of cents in a double.
constexpr double kCentsLimit = 1e13;

// Writes the money text into buf (room for 64) and returns its length.
size_t CentsText(double value, char* buf) {
  if (!(std::fabs(value) < kCentsLimit)) {
    int n = std::snprintf(buf, 64, "%.2f", value);
    return static_cast<size_t>(n > 0 ? n : 0);
  }
  // Half a cent goes up, as the money fields of the other programs show it.
  const long long cents = std::llround(value * 100.0);
  const unsigned long long magnitude = static_cast<unsigned long long>(cents < 0 ? -cents : cents);
  char* p = buf;
  if (cents < 0) *p++ = '-';
  p = std::to_chars(p, buf + 60, magnitude / 100).ptr;
  const unsigned frac = static_cast<unsigned>(magnitude % 100);
  *p++ = '.';
  *p++ = static_cast<char>('0' + frac / 10);
  *p++ = static_cast<char>('0' + frac % 10);
  return static_cast<size_t>(p - buf);
}

void AppendCents(std::string& out, double value) {
  char buf[64];
  out.append(buf, CentsText(value, buf));
}

}  // namespace

std::string_view ExportConditionCode(uint8_t grade) {
  return grade < kCodes.size() ? kCodes[grade] : kCodes[0];
}

std::string_view PrintingText(std::string_view type, bool* known) {
  *known = true;
  if (type.empty()) return {};
  for (const Printing& p : kPrintings)
    if (p.type == type) return p.text;
  *known = false;
  return {};
}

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
  const size_t len = CentsText(value, buf);
  if (len < static_cast<size_t>(width)) out.append(static_cast<size_t>(width) - len, ' ');
  out.append(buf, len);
}

void AppendNumber(std::string& out, uint32_t n) {
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, end);
}

void AppendIssueRow(std::string& out, uint32_t exportedTitle, const IssueEntry& entry,
                    std::string_view printing, std::string_view conditionCode,
                    std::string_view comment) {
  AppendNumber(out, exportedTitle);
  out += ',';
  AppendNumber(out, entry.issueNumber);
  out += ",\"";
  out += printing;
  out += "\",\"";
  out += conditionCode;
  out += "\", , ,";
  AppendMoneyWidth(out, entry.cost.ToDouble(), 9);
  out += ',';
  AppendMoneyWidth(out, entry.value.ToDouble(), 9);
  out += ',';
  AppendNumber(out, entry.quantity);
  out += ", , ,\"";
  out += comment;
  out += '"';
}

void AppendArtistRow(std::string& out, uint32_t exportedTitle, uint16_t issueNumber,
                     std::string_view printing, std::string_view name, const CreatorMarks& marks) {
  AppendNumber(out, exportedTitle);
  out += ',';
  AppendNumber(out, issueNumber);
  out += ",\"";
  out += printing;
  out += "\",\"";
  out += name;
  out += '"';
  const char writer = marks.writer ? 'X' : ' ';
  // The successor keeps two writer fields; both carry the one mark.
  out += ',';
  out += writer;
  out += ',';
  out += writer;
  out += ',';
  out += marks.cover ? 'X' : ' ';
  out += ',';
  out += marks.pencils ? 'X' : ' ';
  out += ',';
  out += marks.inks ? 'X' : ' ';
  out += ", , , ";
}

void AppendTitleRow(std::string& out, uint32_t exportedTitle, std::string_view name,
                    std::string_view description) {
  AppendNumber(out, exportedTitle);
  out += ",\"";
  out += name;
  out += "\",,,,\"";
  out += description;
  out += '"';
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
