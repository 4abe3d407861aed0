#include "dbprog/report_lines.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "startup/condition_grades.h"
#include "store/cores.h"
#include "store/records.h"

namespace norva {
namespace {

constexpr size_t kLineWidth = 80;  // where gap lists wrap
constexpr size_t kNameWidth = 40;
constexpr size_t kCommentColumn = 44;  // where the summary line's comment begins

// Half away from zero, as llround, without a call: every entry line adds
// two amounts to its title's sums.
int64_t RoundToInteger(double x) {
  if (!(std::fabs(x) < 4503599627370496.0)) return std::llround(x);  // 2^52 or NaN
  const auto whole = static_cast<int64_t>(x);
  const double rest = x - static_cast<double>(whole);  // exact below 2^52
  if (rest >= 0.5) return whole + 1;
  if (rest <= -0.5) return whole - 1;
  return whole;
}

// Amounts are summed in whole cents so that a column of rounded figures
// adds up to the rounded total shown beneath it.
int64_t Cents(double amount) { return RoundToInteger(amount * 100.0); }

char* CentsTo(char* p, int64_t cents) {
  const uint64_t magnitude =
      cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  if (cents < 0) *p++ = '-';
  p = std::to_chars(p, p + 24, magnitude / 100).ptr;
  *p++ = '.';
  *p++ = static_cast<char>('0' + magnitude % 100 / 10);
  *p++ = static_cast<char>('0' + magnitude % 10);
  return p;
}

std::string CentsText(int64_t cents) {
  char buf[32];
  return std::string(buf, CentsTo(buf, cents));
}

// Whether v is a value a Real48 holds: every stored amount is.
bool StoredAmount(double v) {
  const auto bits = std::bit_cast<uint64_t>(v);
  if (bits == 0) return true;
  const uint64_t exponent = (bits >> 52) & 0x7ff;
  return (bits & 0x1fff) == 0 && exponent >= 1023 - 128 && exponent <= 1023 + 126;
}

// The stored amount in cents as to_chars rounds it to two decimals (the
// nearest, ties to even), worked out on its bits; false where the amount is
// too large for them.
inline bool StoredCents(double amount, bool& negative, uint64_t& cents) {
  const auto bits = std::bit_cast<uint64_t>(amount);
  negative = (bits >> 63) != 0;
  cents = 0;
  if (bits == 0) return true;
  const int exponent = static_cast<int>((bits >> 52) & 0x7ff);
  // amount = mantissa (40 bits) * 2^shift
  const uint64_t mantissa = ((bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52)) >> 13;
  const int shift = exponent - 1075 + 13;
  if (shift > 16) return false;
  const uint64_t hundreds = mantissa * 100;  // below 2^47
  if (shift >= 0) {
    cents = hundreds << shift;
  } else if (-shift < 48) {
    const int down = -shift;
    cents = hundreds >> down;
    const uint64_t rest = hundreds & ((uint64_t{1} << down) - 1);
    const uint64_t half = uint64_t{1} << (down - 1);
    if (rest > half || (rest == half && (cents & 1))) ++cents;
  }
  return true;
}

// "$" and the amount as stored, with two decimals as to_chars gives them.
std::string_view DollarText(char (&buf)[64], double amount) {
  if (!StoredAmount(amount)) amount = Real48::FromDouble(amount).ToDouble();
  buf[0] = '$';
  char* p = buf + 1;
  bool negative = false;
  uint64_t cents = 0;
  if (!StoredCents(amount, negative, cents)) {
    p = std::to_chars(p, buf + sizeof buf, amount, std::chars_format::fixed, 2).ptr;
    return std::string_view(buf, static_cast<size_t>(p - buf));
  }
  if (negative) *p++ = '-';
  p = std::to_chars(p, p + 24, cents / 100).ptr;
  *p++ = '.';
  *p++ = static_cast<char>('0' + cents % 100 / 10);
  *p++ = static_cast<char>('0' + cents % 10);
  return std::string_view(buf, static_cast<size_t>(p - buf));
}

char* PadLeftTo(char* p, std::string_view text, size_t width) {
  if (text.size() < width) {
    std::memset(p, ' ', width - text.size());
    p += width - text.size();
  }
  if (!text.empty()) std::memcpy(p, text.data(), text.size());  // an empty view may have no data
  return p + text.size();
}

// DollarText right-aligned in width columns (at most 16) at p, written
// from the right in place where it fits, as PadLeftTo would place it.
char* DollarColumn(char* p, double amount, size_t width) {
  static constexpr uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  if (!StoredAmount(amount)) amount = Real48::FromDouble(amount).ToDouble();
  bool negative = false;
  uint64_t cents = 0;
  // Room for "$", the sign, the whole part, "." and two decimals.
  if (width < 5 || width > 12 || !StoredCents(amount, negative, cents) ||
      cents / 100 >= kTens[width - 4 - (negative ? 1 : 0)]) {
    char money[64];
    return PadLeftTo(p, DollarText(money, amount), width);
  }
  std::memset(p, ' ', 16);
  char* d = p + width;
  *--d = static_cast<char>('0' + cents % 10);
  *--d = static_cast<char>('0' + cents % 100 / 10);
  *--d = '.';
  uint64_t whole = cents / 100;
  do {
    *--d = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (negative) *--d = '-';
  *--d = '$';
  return p + width;
}

void PadLeft(std::string& out, std::string_view text, size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out.append(text);
}

std::string Right(std::string_view text, size_t width) {
  std::string out;
  PadLeft(out, text, width);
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

EntryView ViewOf(const ReportEntry& e) {
  return EntryView{e.type, e.issueNumber, e.cost, e.value, e.condition, e.quantity, e.comment};
}

// Room for the summary's columns (out of SummaryColumns) before they are
// cut to 80.
constexpr size_t kSummaryRoom = 192;

// The edit routine's one-line summary, its 80 columns into out, built
// without a format call per field: the whole-inventory report writes a
// million of these. Without the comment: only the columns before it, at
// least 44.
void SummaryColumns(char* out, const EntryView& e, bool withComment = true) {
  char* p = out;
  std::string_view type = e.type.substr(0, 7);
  type = type.substr(0, type.find('\0'));  // a text field ends at a NUL
  p = PadLeftTo(p, type, 7);
  // The issue number (at most 5 digits) right-aligned in 6 columns.
  std::memset(p, ' ', 8);
  char* d = p + 6;
  unsigned issue = e.issueNumber;
  do {
    *--d = static_cast<char>('0' + issue % 10);
    issue /= 10;
  } while (issue != 0);
  p += 6;
  char* const amounts = p;
  p = DollarColumn(p, e.cost, 10);
  *p++ = '/';
  p = DollarColumn(p, e.value, 9);
  *p++ = ' ';
  *p++ = ' ';
  // The layout holds the two amounts in 63 characters.
  if (p - amounts > 63) p = amounts + 63;
  char* const grade = p;
  // Every code has three characters.
  std::memcpy(
      p,
      (IsValidGrade(e.condition) ? kConditionGrades[e.condition - 1u].code : kBadConditionCode)
          .data(),
      3);
  p += 3;
  if (e.quantity >= 2) {
    *p++ = '(';
    *p++ = 'x';
    p = std::to_chars(p, p + 4, unsigned{e.quantity}).ptr;
    *p++ = ')';
  }
  std::memset(p, ' ', 9);
  p = std::max(p, grade + 9);
  if (!withComment) return;
  const std::string_view comment = e.comment.substr(0, 60);
  if (!comment.empty()) std::memcpy(p, comment.data(), comment.size());
  p += comment.size();
  if (p - out < 80) std::memset(p, ' ', static_cast<size_t>(80 - (p - out)));
}

void AppendEntryLine(std::string& line, const EntryView& e, ReportLayout layout) {
  char cols[kSummaryRoom];
  SummaryColumns(cols, e);
  if (layout == ReportLayout::kWhole) {
    // The summary's columns up to the comment, then the comment whole.
    line.append(cols, kCommentColumn);
    line.append(e.comment);
  } else {
    line.append(cols, 80);
  }
}

struct Totals {
  uint32_t titles = 0;
  uint32_t copies = 0;
  int64_t cost = 0;
  int64_t value = 0;
  void Add(const Totals& o) {
    titles += o.titles;
    copies += o.copies;
    cost += o.cost;
    value += o.value;
  }
};

void AppendRight(std::string& out, std::string_view text, size_t width) {
  PadLeft(out, text, width);
}

void AppendFigures(std::string& out, uint32_t copies, int64_t cost, int64_t value) {
  char buf[32];
  out += ' ';
  AppendRight(out, std::string_view(buf, std::to_chars(buf, buf + sizeof buf, copies).ptr), 6);
  for (int64_t amount : {cost, value, value - cost}) {
    out += ' ';
    AppendRight(out, std::string_view(buf, CentsTo(buf, amount)), 10);
  }
}

std::string TitlesText(uint32_t n) { return std::to_string(n) + (n == 1 ? " TITLE" : " TITLES"); }

const std::string kListRule = std::string(kNameWidth, '-') + " ------ " + std::string(10, '-') +
                              " " + std::string(10, '-') + " " + std::string(10, '-');

void TotalsLine(const Totals& t, ReportOut& out) {
  std::string& line = out.text();
  line += Left(Cut("COLLECTION TOTALS, " + TitlesText(t.titles), kNameWidth), kNameWidth);
  AppendFigures(line, t.copies, t.cost, t.value);
  out.EndLine();
}

const std::string kSummaryHeading = Right("TYPE", 7) + Right("ISSUE", 6) + Right("COST", 10) + "/" +
                                    Right("VALUE", 9) + "  " + Left("COND", 9) + "COMMENT";

struct TitleSums {
  uint32_t copies = 0;
  int64_t cost = 0;
  int64_t value = 0;
};

// A title's block: heading, description, entries, the title's figures.
TitleSums TitleBlock(const ReportTitle& title, const std::vector<EntryView>& entries,
                     ReportLayout layout, ReportOut& out) {
  std::string& text = out.text();
  text += "TITLE: ";
  text += title.name;
  out.EndLine();
  for (const std::string& line : title.description) {
    if (line.empty()) continue;
    text += "  ";
    text += line;
    out.EndLine();
  }
  out.Line("");
  TitleSums sums;
  if (entries.empty()) {
    out.Line("  (no entries)");
    return sums;
  }
  out.Line(kSummaryHeading);
  // The line with room for a stored comment and the line's end behind it.
  char line[kSummaryRoom + 64];
  for (const EntryView& e : entries) {
    if (layout == ReportLayout::kScreen) {
      SummaryColumns(line, e);
      out.PutLine(line, 80);
    } else if (e.comment.size() <= 60) {
      SummaryColumns(line, e, false);
      if (!e.comment.empty())
        std::memcpy(line + kCommentColumn, e.comment.data(), e.comment.size());
      out.PutLine(line, kCommentColumn + e.comment.size());
    } else {
      AppendEntryLine(text, e, layout);
      out.EndLine();
    }
    sums.copies += e.quantity;
    sums.cost += Cents(e.quantity * e.cost);
    sums.value += Cents(e.quantity * e.value);
  }
  out.Line("");
  char buf[32];
  text += "COPIES: ";
  text.append(buf, std::to_chars(buf, buf + sizeof buf, sums.copies).ptr);
  text += "  COST: ";
  text.append(buf, CentsTo(buf, sums.cost));
  text += "  VALUE: ";
  text.append(buf, CentsTo(buf, sums.value));
  text += "  GAIN/LOSS: ";
  text.append(buf, CentsTo(buf, sums.value - sums.cost));
  out.EndLine();
  return sums;
}

// Writes pieces separated by ", " on lines that begin with first and then
// with cont, breaking only between pieces.
void WrapPieces(const std::string& first, const std::string& cont,
                const std::vector<std::string>& pieces, ReportOut& out) {
  std::string line = first;
  bool started = false;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::string piece = pieces[i] + (i + 1 < pieces.size() ? "," : "");
    if (started && line.size() + 1 + piece.size() > kLineWidth) {
      out.Line(line);
      line = cont;
      started = false;
    }
    if (started) line += ' ';
    line += piece;
    started = true;
  }
  out.Line(line);
}

std::string RangePiece(unsigned from, unsigned to) {
  return from == to ? std::to_string(from) : std::to_string(from) + "-" + std::to_string(to);
}

std::vector<std::string> RangePieces(std::vector<uint16_t> held) {
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  std::vector<std::string> pieces;
  for (size_t i = 1; i < held.size(); ++i) {
    const unsigned from = held[i - 1] + 1u;
    const unsigned to = held[i] - 1u;
    if (from <= to) pieces.push_back(RangePiece(from, to));
  }
  return pieces;
}

// A chunk of a report's text worked out on another thread, each line with
// the ending the report's out gives it.
class ChunkOut : public ReportOut {
 public:
  explicit ChunkOut(std::string_view ending) : ending_(ending) { bulkEnding_ = ending; }
  void Clear() {
    text_.clear();
    lineStart_ = 0;
  }

 private:
  void LineDone(size_t) override {
    text_ += ending_;
    lineStart_ = text_.size();
  }
  std::string_view ending_;
};

// Where threads share a report, the titles go in chunks to whichever
// thread is free, at most kAheadPerThread chunks per thread past the one to
// be written next: the text held stays a few chunks' worth, and a thread
// that gets less of the machine takes fewer chunks. A chunk of a report
// with few lines per entry spans several file blocks of each part of the
// files, so that the threads seldom read the same blocks.
constexpr size_t kChunkTitles = 1024;
constexpr size_t kInventoryChunkTitles = 256;
constexpr size_t kAheadPerThread = 2;
// Helper threads beside the writing one: one for each kChunkTitles titles
// past the first, up to `most`, capped by the cores. A report over the
// whole collection is little more than a read of the files, which the
// cores share out. Reports with few lines go up to eight threads (a fifth
// to a third faster than four here, for up to a fifth more processor
// time); the inventory up to four, as each thread's chunks of text waiting
// to be written add to its memory.
constexpr size_t kMostHelpers = 7;
constexpr size_t kMostInventoryHelpers = 3;

size_t HelperThreads(size_t count, size_t most) {
  if (count < 2 * kChunkTitles) return 0;  // too few titles to be worth a thread
  const size_t cores = std::max(2u, UsableCores());
  return std::min({count / kChunkTitles - 1, most, cores - 1});
}

// Visits the titles in directory order, loading them one after another
// into one work title, whose room is kept from title to title: a report
// over the whole collection holds one title's entries at a time.
// visitor(source, title, out, acc) writes a title's lines and adds to acc;
// make() gives a visitor with room of its own for each thread. Where the
// out takes whole text and the source forks, helper threads work out
// chunks of titles too; text and sums are taken in order.
template <class Acc, class Make>
void ForEachTitle(ReportSource& source, ReportOut& out, Acc& acc, size_t chunkTitles,
                  size_t mostHelpers, Make make) {
  const size_t count = source.ListTitles();
  auto load = [&source](size_t i, ReportTitle& work) { source.ListedTitle(i, work); };
  const size_t chunks = (count + chunkTitles - 1) / chunkTitles;
  const size_t helpers = out.Ending().empty() ? 0 : HelperThreads(count, mostHelpers);
  auto visitor = make();
  ReportTitle work;
  if (helpers == 0) {
    for (size_t i = 0; i < count; ++i) {
      load(i, work);
      visitor(source, work, out, acc);
    }
    return;
  }
  const size_t ahead = kAheadPerThread * (helpers + 1);
  // A chunk worked out ahead of its turn: its text and sums, or the error
  // that ended it.
  struct Done {
    std::string text;
    Acc acc{};
    std::exception_ptr error;
    bool ready = false;
  };
  std::vector<Done> done(chunks);
  size_t next = 0;     // the next chunk to take
  size_t written = 0;  // chunks whose text is out
  bool stop = false;
  // The room of texts written, for the next chunks: fresh room would cost
  // a page fault per 4 KB.
  std::vector<std::string> spare;
  std::mutex mutex;
  std::condition_variable changed;
  // Works out chunk c into o, its sums into a.
  auto runChunk = [&](auto& v, ReportSource& s, ReportTitle& w, size_t c, ReportOut& o, Acc& a) {
    const size_t to = std::min(count, (c + 1) * chunkTitles);
    for (size_t i = c * chunkTitles; i < to; ++i) {
      load(i, w);
      v(s, w, o, a);
    }
  };
  // Made here, so that nothing a thread does outside a chunk can throw.
  std::vector<decltype(make())> own;
  own.reserve(helpers);
  for (size_t h = 0; h < helpers; ++h) own.push_back(make());
  auto help = [&](size_t h) {
    // Its own source, forked here beside the others' and this thread's
    // first chunks. A helper that cannot have one leaves the chunks to the
    // others: whatever made it fail meets the writing thread too.
    std::unique_ptr<ReportSource> mine;
    try {
      mine = source.Fork();
    } catch (...) {
    }
    if (!mine) return;
    ReportTitle w;
    ChunkOut text(out.Ending());
    for (;;) {
      size_t c = 0;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stop || next >= chunks || next < written + ahead; });
        if (stop || next >= chunks) return;
        c = next++;
        if (!spare.empty()) {
          text.text() = std::move(spare.back());
          spare.pop_back();
        }
      }
      Done d;
      text.Clear();
      try {
        runChunk(own[h], *mine, w, c, text, d.acc);
      } catch (...) {
        d.error = std::current_exception();
      }
      d.text = std::move(text.text());
      d.ready = true;
      const bool failed = d.error != nullptr;
      {
        std::lock_guard<std::mutex> lock(mutex);
        done[c] = std::move(d);
      }
      changed.notify_all();
      if (failed) return;
    }
  };
  // However this thread leaves, the others stop and are joined.
  struct Join {
    std::mutex& mutex;
    std::condition_variable& changed;
    bool& stop;
    std::vector<std::thread> helpers;
    ~Join() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
      }
      changed.notify_all();
      for (std::thread& t : helpers) t.join();
    }
  } join{mutex, changed, stop, {}};
  join.helpers.reserve(helpers);
  for (size_t h = 0; h < helpers; ++h) join.helpers.emplace_back(help, h);
  ChunkOut aheadText(out.Ending());
  while (written < chunks) {
    size_t c = chunks;
    Done d;
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(
          lock, [&] { return done[written].ready || (next < chunks && next < written + ahead); });
      if (done[written].ready) {
        d = std::move(done[written]);
      } else {
        c = next++;
        if (c != written && !spare.empty()) {
          aheadText.text() = std::move(spare.back());
          spare.pop_back();
        }
      }
    }
    if (c == chunks) {
      // A helper's chunk, or this thread's, worked out ahead.
      out.Write(d.text);
      if (d.error) std::rethrow_exception(d.error);
      acc.Add(d.acc);
      std::lock_guard<std::mutex> lock(mutex);
      spare.push_back(std::move(d.text));
    } else if (c == written) {
      runChunk(visitor, source, work, c, out, acc);
    } else {
      // Ahead of its turn: held until the chunks before it are out.
      aheadText.Clear();
      Done mine;
      try {
        runChunk(visitor, source, work, c, aheadText, mine.acc);
      } catch (...) {
        mine.error = std::current_exception();
      }
      mine.text = std::move(aheadText.text());
      mine.ready = true;
      std::lock_guard<std::mutex> lock(mutex);
      done[c] = std::move(mine);
      continue;
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++written;
    }
    changed.notify_all();
  }
}

constexpr std::array<std::string_view, 7> kRoles{
    "Writer", "Cover artist", "Cover artist", "Penciller", "Penciller", "Inker", "Inker"};

// The roles of the creator slots in `roles`, each named once.
std::string RolesText(uint8_t roles) {
  std::string text;
  std::string_view last;
  for (size_t i = 0; i < kRoles.size(); ++i) {
    if (!(roles & (1u << i)) || kRoles[i] == last) continue;
    if (!text.empty()) text += ", ";
    text += kRoles[i];
    last = kRoles[i];
  }
  return text;
}

// The same for every set of slots, worked out once.
const std::string& RolesTextOf(uint8_t roles) {
  static const std::array<std::string, 128> kTexts = [] {
    std::array<std::string, 128> texts;
    for (size_t r = 0; r < texts.size(); ++r) texts[r] = RolesText(static_cast<uint8_t>(r));
    return texts;
  }();
  return kTexts[roles & 127u];
}

void AppendRoles(std::string& text, uint8_t roles) { text += RolesTextOf(roles); }

uint8_t RolesOf(const std::array<uint16_t, 7>& creators, uint16_t creator) {
  uint8_t roles = 0;
  if (creator == 0) return roles;
  for (size_t i = 0; i < creators.size(); ++i)
    if (creators[i] == creator) roles = static_cast<uint8_t>(roles | (1u << i));
  return roles;
}

}  // namespace

uint64_t PackType(std::string_view type) {
  const size_t n = std::min<size_t>(type.size(), 7);
  uint64_t packed = n;
  for (size_t i = 0; i < n; ++i) packed |= uint64_t{static_cast<uint8_t>(type[i])} << (56 - 8 * i);
  return packed;
}

std::string_view UnpackType(uint64_t packed, char (&buf)[8]) {
  const size_t n = std::min<size_t>(packed & 0xff, 7);
  for (size_t i = 0; i < n; ++i) buf[i] = static_cast<char>(packed >> (56 - 8 * i));
  return std::string_view(buf, n);
}

HeldIssues::HeldIssues() : words_(65536 / 64, 0) {}

void HeldIssues::Gathered(const Gatherer& gathered) {
  Gatherer g = gathered;
  g.Flush();
  first_ = g.first_;
  if (first_ == kNoType) return;
  lo_ = g.loWord_ * 64 + static_cast<unsigned>(std::countr_zero(words_[g.loWord_]));
  hi_ = g.hiWord_ * 64 + 63 - static_cast<unsigned>(std::countl_zero(words_[g.hiWord_]));
}

void HeldIssues::Drop(Gatherer& g) {
  // Only the words between the lowest and the highest set were set.
  if (g.loWord_ <= g.hiWord_)
    std::fill(words_.begin() + g.loWord_, words_.begin() + g.hiWord_ + 1, 0);
  others_.clear();
  g = Gatherer(this);
}

void HeldIssues::Clear() {
  std::fill(words_.begin(), words_.end(), 0);
  others_.clear();
  first_ = kNoType;
}

void HeldIssues::SortOthers() {
  std::sort(others_.begin(), others_.end(), [](const IssueKey& a, const IssueKey& b) {
    return a.type != b.type ? a.type < b.type : a.issueNumber < b.issueNumber;
  });
}

void HeldIssues::OtherGaps(size_t from, size_t to) {
  unsigned lo = 65535;
  unsigned hi = 0;
  for (size_t i = from; i < to; ++i) {
    const unsigned issue = others_[i].issueNumber;
    words_[issue / 64] |= uint64_t{1} << (issue % 64);
    lo = std::min(lo, issue);
    hi = std::max(hi, issue);
  }
  Gaps(lo, hi, otherPieces_);
}

void HeldIssues::Gaps(unsigned lo, unsigned hi, std::vector<std::string>& pieces) {
  pieces.clear();
  for (unsigned at = lo; at < hi;) {
    const unsigned from = Next(at, false);
    if (from >= hi) break;
    const unsigned to = Next(from, true);  // hi is held: a held one follows
    pieces.push_back(RangePiece(from, to - 1));
    at = to;
  }
  std::fill(words_.begin() + lo / 64, words_.begin() + hi / 64 + 1, 0);
}

// The first number from `at` on whose bit is `set` (65536 when none).
unsigned HeldIssues::Next(unsigned at, bool set) const {
  size_t w = at / 64;
  uint64_t bits = (set ? words_[w] : ~words_[w]) & (~uint64_t{0} << (at % 64));
  while (bits == 0) {
    if (++w == words_.size()) return 65536;
    bits = set ? words_[w] : ~words_[w];
  }
  return static_cast<unsigned>(w * 64 + static_cast<unsigned>(std::countr_zero(bits)));
}

size_t ReportSource::ListTitles() {
  listed_ = Titles();
  return listed_.size();
}

void ReportSource::ListedTitle(size_t i, ReportTitle& title) const {
  const ReportTitle& listed = listed_[i];
  title.number = listed.number;
  title.name = listed.name;
  title.copies = listed.copies;
  title.totalCost = listed.totalCost;
  title.totalValue = listed.totalValue;
}

void ReportSource::LoadEntryViews(ReportTitle& title, std::vector<EntryView>& entries) {
  LoadEntries(title);
  entries.clear();
  for (const ReportEntry& e : title.entries) entries.push_back(ViewOf(e));
}

void ReportSource::LoadIssueKeys(ReportTitle& title, std::vector<IssueKey>& keys) {
  LoadEntries(title);
  keys.clear();
  for (const ReportEntry& e : title.entries) keys.push_back({PackType(e.type), e.issueNumber});
}

void ReportSource::LoadHeldIssues(ReportTitle& title, HeldIssues& held) {
  std::vector<IssueKey> keys;
  LoadIssueKeys(title, keys);
  HeldIssues::Gatherer g = held.Gather();
  for (const IssueKey& k : keys) g.Add(k.type, k.issueNumber);
  held.Gathered(g);
}

void ReportSource::LoadCredits(ReportTitle& title, uint16_t creator, std::vector<Credit>& credits) {
  LoadEntries(title);
  credits.clear();
  for (const ReportEntry& e : title.entries) {
    const uint8_t roles = RolesOf(e.creators, creator);
    if (roles != 0) credits.push_back({PackType(e.type), e.issueNumber, roles});
  }
}

void SinkReportOut::LineDone(size_t start) {
  sink_(std::string_view(text_).substr(start));
  text_.clear();
}

std::string FormatMoney(double amount) { return CentsText(Cents(amount)); }

void AppendEntrySummaryLine(std::string& line, const ReportEntry& e) {
  char cols[kSummaryRoom];
  SummaryColumns(cols, ViewOf(e));
  line.append(cols, 80);
}

std::string EntrySummaryLine(const ReportEntry& e) {
  std::string line;
  AppendEntrySummaryLine(line, e);
  return line;
}

void AppendEntryReportLine(std::string& line, const ReportEntry& e, ReportLayout layout) {
  AppendEntryLine(line, ViewOf(e), layout);
}

std::string EntryReportLine(const ReportEntry& e, ReportLayout layout) {
  std::string line;
  AppendEntryReportLine(line, e, layout);
  return line;
}

std::string CreatorRoles(const ReportEntry& e, uint16_t creator) {
  std::string roles;
  AppendRoles(roles, RolesOf(e.creators, creator));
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

void TitleListReport(ReportSource& source, ReportOut& out) {
  out.Line("TITLE LIST");
  out.Line("");
  out.Line(Left("TITLE", kNameWidth) + " " + Right("COPIES", 6) + " " + Right("COST", 10) + " " +
           Right("VALUE", 10) + " " + Right("GAIN/LOSS", 10));
  out.Line(kListRule);
  Totals t;
  for (const ReportTitle& title : source.Titles()) {
    const int64_t cost = Cents(title.totalCost);
    const int64_t value = Cents(title.totalValue);
    std::string& line = out.text();
    line += Left(title.name, kNameWidth);
    AppendFigures(line, title.copies, cost, value);
    out.EndLine();
    ++t.titles;
    t.copies += title.copies;
    t.cost += cost;
    t.value += value;
  }
  out.Line(kListRule);
  TotalsLine(t, out);
}

void TitleListReport(ReportSource& source, const LineSink& out) {
  SinkReportOut o(out);
  TitleListReport(source, o);
}

void TitleEntriesReport(const ReportTitle& title, ReportOut& out, ReportLayout layout) {
  std::vector<EntryView> entries;
  for (const ReportEntry& e : title.entries) entries.push_back(ViewOf(e));
  TitleBlock(title, entries, layout, out);
}

void TitleEntriesReport(const ReportTitle& title, const LineSink& out, ReportLayout layout) {
  SinkReportOut o(out);
  TitleEntriesReport(title, o, layout);
}

void InventoryReport(ReportSource& source, ReportOut& out, ReportLayout layout) {
  out.Line("INVENTORY");
  out.Line("");
  Totals t;
  struct Visitor {
    ReportLayout layout;
    std::vector<EntryView> entries;
    void operator()(ReportSource& s, ReportTitle& title, ReportOut& o, Totals& sum) {
      s.LoadEntryViews(title, entries);
      const TitleSums sums = TitleBlock(title, entries, layout, o);
      o.Line("");
      ++sum.titles;
      sum.copies += sums.copies;
      sum.cost += sums.cost;
      sum.value += sums.value;
    }
  };
  ForEachTitle(source, out, t, kInventoryChunkTitles, kMostInventoryHelpers, [layout] {
    return Visitor{layout, {}};
  });
  out.Line(Left("", kNameWidth) + " " + Right("COPIES", 6) + " " + Right("COST", 10) + " " +
           Right("VALUE", 10) + " " + Right("GAIN/LOSS", 10));
  TotalsLine(t, out);
}

void InventoryReport(ReportSource& source, const LineSink& out, ReportLayout layout) {
  SinkReportOut o(out);
  InventoryReport(source, o, layout);
}

void MissingIssuesReport(ReportSource& source, ReportOut& out) {
  out.Line("MISSING ISSUES");
  out.Line("");
  struct Any {
    bool any = false;
    void Add(const Any& o) { any = any || o.any; }
  } found;
  struct Visitor {
    HeldIssues held;
    void operator()(ReportSource& s, ReportTitle& title, ReportOut& o, Any& found) {
      s.LoadHeldIssues(title, held);
      bool named = false;
      held.EachType([&](uint64_t packed, const std::vector<std::string>& pieces) {
        if (pieces.empty()) return;
        if (!named) o.Line(title.name);
        named = found.any = true;
        char buf[8];
        const std::string_view type = UnpackType(packed, buf);
        const std::string label = type.empty() ? std::string(kNoTypeLabel) : std::string(type);
        WrapPieces("  " + Left(label, 7) + " ", std::string(10, ' '), pieces, o);
      });
      if (named) o.Line("");
    }
  };
  ForEachTitle(source, out, found, kChunkTitles, kMostHelpers, [] { return Visitor{}; });
  if (!found.any) out.Line("No issues are missing.");
}

void MissingIssuesReport(ReportSource& source, const LineSink& out) {
  SinkReportOut o(out);
  MissingIssuesReport(source, o);
}

void CreatorReport(ReportSource& source, uint16_t creator, std::string_view creatorName,
                   ReportOut& out) {
  out.Line("CREATOR: " + std::string(creatorName));
  out.Line("");
  struct Count {
    uint32_t n = 0;
    void Add(const Count& o) { n += o.n; }
  } count;
  struct Visitor {
    uint16_t creator;
    std::vector<Credit> credits;
    void operator()(ReportSource& s, ReportTitle& title, ReportOut& o, Count& count) {
      if (creator == 0) return;  // no entry credits "no creator"
      s.LoadCredits(title, creator, credits);
      if (credits.empty()) return;
      o.Line(title.name);
      for (const Credit& c : credits) {
        // Type, issue and roles (at most 38 characters) with room behind.
        char line[64];
        char type[8];
        char* p = PadLeftTo(line, UnpackType(c.type, type), 9);
        std::memset(p, ' ', 8);
        char* d = p + 6;
        unsigned issue = c.issueNumber;
        do {
          *--d = static_cast<char>('0' + issue % 10);
          issue /= 10;
        } while (issue != 0);
        p += 8;
        const std::string& roles = RolesTextOf(c.roles);
        std::memcpy(p, roles.data(), roles.size());
        o.PutLine(line, static_cast<size_t>(p - line) + roles.size());
        ++count.n;
      }
      o.Line("");
    }
  };
  ForEachTitle(source, out, count, kChunkTitles, kMostHelpers, [creator] {
    return Visitor{creator, {}};
  });
  if (count.n == 0) {
    out.Line("No entries credit this creator.");
  } else {
    out.Line(std::to_string(count.n) + (count.n == 1 ? " ENTRY" : " ENTRIES"));
  }
}

void CreatorReport(ReportSource& source, uint16_t creator, std::string_view creatorName,
                   const LineSink& out) {
  SinkReportOut o(out);
  CreatorReport(source, creator, creatorName, o);
}

}  // namespace norva
