#include "dbprog/report_lines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>

#include "startup/condition_grades.h"
#include "store/records.h"

namespace norva {
namespace {

constexpr size_t kLineWidth = 80;  // where gap lists wrap
constexpr size_t kNameWidth = 40;
constexpr size_t kCommentColumn = 44;  // where the summary line's comment begins

// Amounts are summed in whole cents so that a column of rounded figures
// adds up to the rounded total shown beneath it.
int64_t Cents(double amount) { return std::llround(amount * 100.0); }

std::string CentsText(int64_t cents) {
  const uint64_t magnitude =
      cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  char buf[32];
  char* p = buf;
  if (cents < 0) *p++ = '-';
  p = std::to_chars(p, buf + sizeof buf, magnitude / 100).ptr;
  *p++ = '.';
  *p++ = static_cast<char>('0' + magnitude % 100 / 10);
  *p++ = static_cast<char>('0' + magnitude % 10);
  return std::string(buf, p);
}

void PadLeft(std::string& out, std::string_view text, size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out.append(text);
}

// "$" and the amount with two decimals, into buf.
std::string_view DollarText(char (&buf)[64], double amount) {
  buf[0] = '$';
  auto r = std::to_chars(buf + 1, buf + sizeof buf, amount, std::chars_format::fixed, 2);
  return std::string_view(buf, static_cast<size_t>(r.ptr - buf));
}

std::string Right(std::string_view text, size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

std::string Left(std::string_view text, size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

std::string Cut(std::string_view text, size_t width) {
  return std::string(text.substr(0, std::min(width, text.size())));
}

// Every line leaves here, trailing blanks dropped. Lines are not cut: their
// texts are bounded already, and a figure wider than its column must still
// show every digit.
void Emit(const LineSink& out, std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  out(line);
}

struct Totals {
  uint32_t titles = 0;
  uint32_t copies = 0;
  int64_t cost = 0;
  int64_t value = 0;
};

std::string FiguresColumns(uint32_t copies, int64_t cost, int64_t value) {
  return " " + Right(std::to_string(copies), 6) + " " + Right(CentsText(cost), 10) + " " +
         Right(CentsText(value), 10) + " " + Right(CentsText(value - cost), 10);
}

std::string TitlesText(uint32_t n) { return std::to_string(n) + (n == 1 ? " TITLE" : " TITLES"); }

const std::string kListRule = std::string(kNameWidth, '-') + " ------ " + std::string(10, '-') +
                              " " + std::string(10, '-') + " " + std::string(10, '-');

void TotalsLine(const Totals& t, const LineSink& out) {
  Emit(out, Left(Cut("COLLECTION TOTALS, " + TitlesText(t.titles), kNameWidth), kNameWidth) +
                FiguresColumns(t.copies, t.cost, t.value));
}

std::string SummaryHeading() {
  return Right("TYPE", 7) + Right("ISSUE", 6) + Right("COST", 10) + "/" + Right("VALUE", 9) + "  " +
         Left("COND", 9) + "COMMENT";
}

// A title's block: heading, description, entries, the title's figures.
void TitleBlock(const ReportTitle& title, ReportLayout layout, const LineSink& out) {
  Emit(out, "TITLE: " + title.name);
  for (const std::string& line : title.description) {
    if (!line.empty()) Emit(out, "  " + line);
  }
  Emit(out, "");
  if (title.entries.empty()) {
    Emit(out, "  (no entries)");
    return;
  }
  Emit(out, SummaryHeading());
  uint32_t copies = 0;
  int64_t cost = 0;
  int64_t value = 0;
  std::string line;
  for (const ReportEntry& e : title.entries) {
    line.clear();
    AppendEntryReportLine(line, e, layout);
    Emit(out, line);
    copies += e.quantity;
    cost += Cents(e.quantity * e.cost);
    value += Cents(e.quantity * e.value);
  }
  Emit(out, "");
  Emit(out, "COPIES: " + std::to_string(copies) + "  COST: " + CentsText(cost) +
                "  VALUE: " + CentsText(value) + "  GAIN/LOSS: " + CentsText(value - cost));
}

// Writes pieces separated by ", " on lines that begin with first and then
// with cont, breaking only between pieces.
void WrapPieces(const std::string& first, const std::string& cont,
                const std::vector<std::string>& pieces, const LineSink& out) {
  std::string line = first;
  bool started = false;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::string piece = pieces[i] + (i + 1 < pieces.size() ? "," : "");
    if (started && line.size() + 1 + piece.size() > kLineWidth) {
      Emit(out, line);
      line = cont;
      started = false;
    }
    if (started) line += ' ';
    line += piece;
    started = true;
  }
  Emit(out, line);
}

std::vector<std::string> RangePieces(std::vector<uint16_t> held) {
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  std::vector<std::string> pieces;
  for (size_t i = 1; i < held.size(); ++i) {
    const unsigned from = held[i - 1] + 1u;
    const unsigned to = held[i] - 1u;
    if (from > to) continue;
    pieces.push_back(from == to ? std::to_string(from)
                                : std::to_string(from) + "-" + std::to_string(to));
  }
  return pieces;
}

// Loads the titles one after another into one work title, whose entries
// keep their room from title to title: a report over the whole collection
// holds one title's entries at a time.
template <class Visit>
void ForEachLoadedTitle(ReportSource& source, Visit visit) {
  ReportTitle work;
  for (ReportTitle& listed : source.Titles()) {
    work.number = listed.number;
    work.name = std::move(listed.name);
    work.copies = listed.copies;
    work.totalCost = listed.totalCost;
    work.totalValue = listed.totalValue;
    source.LoadEntries(work);
    visit(work);
  }
}

}  // namespace

std::string FormatMoney(double amount) { return CentsText(Cents(amount)); }

void AppendEntrySummaryLine(std::string& line, const ReportEntry& e) {
  // The edit routine's layout, built without a format call per field: the
  // whole-inventory report writes a million of these.
  const size_t start = line.size();
  const CountedString<7> type(e.type);
  std::string_view typeText = type.view();
  typeText = typeText.substr(0, typeText.find('\0'));  // a text field ends at a NUL
  PadLeft(line, typeText, 7);
  char issue[8];
  PadLeft(line,
          std::string_view(
              issue,
              static_cast<size_t>(
                  std::to_chars(issue, issue + sizeof issue, unsigned{e.issueNumber}).ptr - issue)),
          6);
  // The amounts as the entry stores them.
  char cost[64];
  char value[64];
  const size_t amounts = line.size();
  PadLeft(line, DollarText(cost, Real48::FromDouble(e.cost).ToDouble()), 10);
  line += '/';
  PadLeft(line, DollarText(value, Real48::FromDouble(e.value).ToDouble()), 9);
  line += "  ";
  // The layout holds the two amounts in 63 characters.
  if (line.size() - amounts > 63) line.resize(amounts + 63);
  const size_t grade = line.size();
  line += IsValidGrade(e.condition) ? kConditionGrades[e.condition - 1u].code : kBadConditionCode;
  if (e.quantity >= 2) {
    char qty[8];
    line += "(x";
    line.append(qty, std::to_chars(qty, qty + sizeof qty, unsigned{e.quantity}).ptr);
    line += ')';
  }
  if (line.size() - grade < 9) line.append(9 - (line.size() - grade), ' ');
  line += CountedString<60>(e.comment).view();
  line.resize(start + 80, ' ');
}

std::string EntrySummaryLine(const ReportEntry& e) {
  std::string line;
  AppendEntrySummaryLine(line, e);
  return line;
}

void AppendEntryReportLine(std::string& line, const ReportEntry& e, ReportLayout layout) {
  const size_t start = line.size();
  AppendEntrySummaryLine(line, e);
  if (layout == ReportLayout::kWhole) {
    // The summary's columns up to the comment, then the comment whole.
    line.resize(start + kCommentColumn);
    line += e.comment;
  }
}

std::string EntryReportLine(const ReportEntry& e, ReportLayout layout) {
  std::string line;
  AppendEntryReportLine(line, e, layout);
  return line;
}

std::string CreatorRoles(const ReportEntry& e, uint16_t creator) {
  static constexpr std::array<std::string_view, 7> kRoles{
      "Writer", "Cover artist", "Cover artist", "Penciller", "Penciller", "Inker", "Inker"};
  std::string roles;
  std::string_view last;
  if (creator == 0) return roles;
  for (size_t i = 0; i < e.creators.size(); ++i) {
    if (e.creators[i] != creator || kRoles[i] == last) continue;
    if (!roles.empty()) roles += ", ";
    roles += kRoles[i];
    last = kRoles[i];
  }
  return roles;
}

std::string MissingIssueRanges(std::vector<uint16_t> held) {
  std::string text;
  for (const std::string& piece : RangePieces(std::move(held))) {
    if (!text.empty()) text += ", ";
    text += piece;
  }
  return text;
}

void TitleListReport(ReportSource& source, const LineSink& out) {
  Emit(out, "TITLE LIST");
  Emit(out, "");
  Emit(out, Left("TITLE", kNameWidth) + " " + Right("COPIES", 6) + " " + Right("COST", 10) + " " +
                Right("VALUE", 10) + " " + Right("GAIN/LOSS", 10));
  Emit(out, kListRule);
  Totals t;
  for (const ReportTitle& title : source.Titles()) {
    const int64_t cost = Cents(title.totalCost);
    const int64_t value = Cents(title.totalValue);
    Emit(out, Left(title.name, kNameWidth) + FiguresColumns(title.copies, cost, value));
    ++t.titles;
    t.copies += title.copies;
    t.cost += cost;
    t.value += value;
  }
  Emit(out, kListRule);
  TotalsLine(t, out);
}

void TitleEntriesReport(const ReportTitle& title, const LineSink& out, ReportLayout layout) {
  TitleBlock(title, layout, out);
}

void InventoryReport(ReportSource& source, const LineSink& out, ReportLayout layout) {
  Emit(out, "INVENTORY");
  Emit(out, "");
  Totals t;
  ForEachLoadedTitle(source, [&](const ReportTitle& title) {
    TitleBlock(title, layout, out);
    Emit(out, "");
    ++t.titles;
    for (const ReportEntry& e : title.entries) {
      t.copies += e.quantity;
      t.cost += Cents(e.quantity * e.cost);
      t.value += Cents(e.quantity * e.value);
    }
  });
  Emit(out, Left("", kNameWidth) + " " + Right("COPIES", 6) + " " + Right("COST", 10) + " " +
                Right("VALUE", 10) + " " + Right("GAIN/LOSS", 10));
  TotalsLine(t, out);
}

void MissingIssuesReport(ReportSource& source, const LineSink& out) {
  Emit(out, "MISSING ISSUES");
  Emit(out, "");
  bool any = false;
  ForEachLoadedTitle(source, [&](const ReportTitle& title) {
    bool named = false;
    // Grouped by type, types in display order (byte-wise): a list loaded
    // from a chain out of display order can hold one type in several runs.
    std::map<std::string, std::vector<uint16_t>> types;
    for (const ReportEntry& e : title.entries) types[e.type].push_back(e.issueNumber);
    for (auto& [type, held] : types) {
      const std::vector<std::string> pieces = RangePieces(std::move(held));
      if (pieces.empty()) continue;
      if (!named) Emit(out, title.name);
      named = any = true;
      const std::string label = type.empty() ? std::string(kNoTypeLabel) : Cut(type, 7);
      WrapPieces("  " + Left(label, 7) + " ", std::string(10, ' '), pieces, out);
    }
    if (named) Emit(out, "");
  });
  if (!any) Emit(out, "No issues are missing.");
}

void CreatorReport(ReportSource& source, uint16_t creator, std::string_view creatorName,
                   const LineSink& out) {
  Emit(out, "CREATOR: " + std::string(creatorName));
  Emit(out, "");
  uint32_t count = 0;
  ForEachLoadedTitle(source, [&](const ReportTitle& title) {
    bool named = false;
    for (const ReportEntry& e : title.entries) {
      const std::string roles = CreatorRoles(e, creator);
      if (roles.empty()) continue;
      if (!named) Emit(out, title.name);
      named = true;
      Emit(out, Right(Cut(e.type, 7), 9) + Right(std::to_string(e.issueNumber), 6) + "  " + roles);
      ++count;
    }
    if (named) Emit(out, "");
  });
  if (count == 0) {
    Emit(out, "No entries credit this creator.");
  } else {
    Emit(out, std::to_string(count) + (count == 1 ? " ENTRY" : " ENTRIES"));
  }
}

}  // namespace norva
