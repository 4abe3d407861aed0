// The reports as pure functions: each turns inventory data into lines of
// text (without line ends, no trailing blanks; 80 characters except where a
// figure outgrows its column), so that the same lines go to the viewer, the
// printer or a file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norva {

// One issue entry as the reports need it.
struct ReportEntry {
  std::string type;
  uint16_t issueNumber = 0;
  double cost = 0;
  double value = 0;
  uint8_t condition = 0;
  uint8_t quantity = 0;
  std::string comment;
  // writer, cover artist 1 and 2, penciller 1 and 2, inker 1 and 2
  std::array<uint16_t, 7> creators{};
};

// A title with its totals (as kept in TITLE2.NRV) and, where a report needs
// them, its description lines and entries in display order.
struct ReportTitle {
  uint16_t number = 0;
  std::string name;
  uint32_t copies = 0;
  double totalCost = 0;
  double totalValue = 0;
  std::vector<std::string> description;
  std::vector<ReportEntry> entries;
};

// One entry as the whole-inventory report reads it: the entry's texts as
// views, valid until the source loads the next title. cost and value hold
// what the entry stores (a double that is no stored amount shows as the
// amount it would be stored as).
struct EntryView {
  std::string_view type;
  uint16_t issueNumber = 0;
  double cost = 0;
  double value = 0;
  uint8_t condition = 0;
  uint8_t quantity = 0;
  std::string_view comment;
};

// A type and issue number held, the type packed so that comparing keys
// compares types byte-wise, a prefix first: its characters from the top
// byte down, zeroes behind them, its length in the lowest byte.
struct IssueKey {
  uint64_t type = 0;
  uint16_t issueNumber = 0;
};
uint64_t PackType(std::string_view type);  // at most 7 characters
std::string_view UnpackType(uint64_t packed, char (&buf)[8]);

// The issues of one title, type by type, as the missing-issues report
// gathers them: those of the first type met as bits (a title mostly holds
// one type), those of other types as keys. Issues are added through a
// Gatherer, a copy of plain bytes that a walk over records keeps in
// registers.
class HeldIssues {
 public:
  static constexpr uint64_t kNoType = ~uint64_t{0};  // no packed type has length 255
  class Gatherer {
   public:
    [[gnu::always_inline]] void Add(uint64_t type, unsigned issue) {
      if (type != first_) [[unlikely]] {
        if (first_ != kNoType) {
          held_->others_.push_back({type, static_cast<uint16_t>(issue)});
          return;
        }
        first_ = type;
      }
      // Bits of one word gather in a register: issues mostly come in runs.
      // The lowest and highest issue are taken from the words at the end.
      if (issue / 64 != word_) {
        Flush();
        word_ = issue / 64;
      }
      bits_ |= uint64_t{1} << (issue % 64);
    }
    // Drops what was added, as a walk that starts again needs.
    void Restart() { held_->Drop(*this); }

   private:
    friend class HeldIssues;
    explicit Gatherer(HeldIssues* held) : held_(held) {}
    void Flush() {
      if (bits_ == 0) return;
      held_->words_[word_] |= bits_;
      bits_ = 0;
      loWord_ = word_ < loWord_ ? word_ : loWord_;
      hiWord_ = word_ > hiWord_ ? word_ : hiWord_;
    }
    HeldIssues* held_;
    uint64_t first_ = kNoType;
    unsigned word_ = 0;
    uint64_t bits_ = 0;
    unsigned loWord_ = 65536 / 64;  // the words set (none yet)
    unsigned hiWord_ = 0;
  };

  HeldIssues();
  // Starts a title, with nothing held.
  Gatherer Gather() { return Gatherer(this); }
  // What g gathered is held.
  void Gathered(const Gatherer& g);
  // Calls f(type, pieces) for each type held, types in display order
  // (byte-wise), pieces the ranges missing between its lowest and highest
  // issue; nothing is held afterwards.
  template <class F>
  void EachType(F f) {
    if (first_ == kNoType) return;
    Gaps(lo_, hi_, pieces_);
    if (others_.empty()) {
      const uint64_t type = first_;
      first_ = kNoType;
      f(type, pieces_);
      return;
    }
    SortOthers();
    bool firstDone = false;
    for (size_t from = 0; from < others_.size();) {
      const uint64_t type = others_[from].type;
      size_t to = from + 1;
      while (to < others_.size() && others_[to].type == type) ++to;
      if (!firstDone && first_ < type) {
        f(first_, pieces_);
        firstDone = true;
      }
      OtherGaps(from, to);
      f(type, otherPieces_);
      from = to;
    }
    if (!firstDone) f(first_, pieces_);
    others_.clear();
    first_ = kNoType;
  }
  // Forgets everything (after a failed walk).
  void Clear();

 private:
  void Drop(Gatherer& g);
  void SortOthers();
  void OtherGaps(size_t from, size_t to);
  // The ranges missing between lo and hi, from words_, which are cleared.
  void Gaps(unsigned lo, unsigned hi, std::vector<std::string>& pieces);
  unsigned Next(unsigned at, bool set) const;
  std::vector<uint64_t> words_;
  std::vector<IssueKey> others_;
  uint64_t first_ = kNoType;
  unsigned lo_ = 65535;
  unsigned hi_ = 0;
  std::vector<std::string> pieces_;
  std::vector<std::string> otherPieces_;
};

// An entry crediting a creator: its type, issue and roles (bit i set when
// creator slot i names the creator, slots as in ReportEntry::creators).
struct Credit {
  uint64_t type = 0;
  uint16_t issueNumber = 0;
  uint8_t roles = 0;
};

// Where the generators get their titles: the directory order, one title at
// a time, so that a report over a large inventory never holds every entry.
// The Load... calls other than LoadEntries give what each report needs of
// a title; by default they are taken from LoadEntries, and a source that
// reads them faster straight from its files gives the same.
class ReportSource {
 public:
  virtual ~ReportSource() = default;
  // The titles in directory order, with totals but without entries.
  virtual std::vector<ReportTitle> Titles() = 0;
  // Fills the description and the entries of a title returned by Titles().
  virtual void LoadEntries(ReportTitle& title) = 0;
  // The description into title, and the entries in display order.
  virtual void LoadEntryViews(ReportTitle& title, std::vector<EntryView>& entries);
  // The type and issue number of every entry, in any order.
  virtual void LoadIssueKeys(ReportTitle& title, std::vector<IssueKey>& keys);
  // The same added to held (holding nothing before); by default from
  // LoadIssueKeys.
  virtual void LoadHeldIssues(ReportTitle& title, HeldIssues& held);
  // The entries crediting creator (not 0), in display order.
  virtual void LoadCredits(ReportTitle& title, uint16_t creator, std::vector<Credit>& credits);
  // Another source of the same titles, for loading some of them on another
  // thread; none by default. Called on that thread, while this source
  // loads titles on its own.
  virtual std::unique_ptr<ReportSource> Fork() { return nullptr; }
  // The titles as Titles() gives them, one at a time, for a report that
  // visits them all: ListTitles() readies the list and tells its length,
  // ListedTitle(i, title) puts title i's number, name and totals into title
  // (from any thread once the list is ready). By default from Titles().
  virtual size_t ListTitles();
  virtual void ListedTitle(size_t i, ReportTitle& title) const;

 private:
  std::vector<ReportTitle> listed_;
};

using LineSink = std::function<void(std::string_view line)>;

// Where a report's lines go. A generator builds each line at the end of
// text() and ends it with EndLine(), which drops its trailing blanks and
// hands it on: to a line sink, or, for a file, into a large buffer of DOS
// text written in big pieces.
class ReportOut {
 public:
  virtual ~ReportOut() = default;
  std::string& text() { return text_; }
  void EndLine() {
    while (text_.size() > lineStart_ && text_.back() == ' ') text_.pop_back();
    LineDone(lineStart_);
  }
  void Line(std::string_view line) {
    text_.append(line);
    EndLine();
  }
  // The same for a line built at line[0, n) with room for two characters
  // behind it, between two lines: where the out ends its lines itself, a
  // line costs one copy.
  void PutLine(char* line, size_t n) {
    while (n > 0 && line[n - 1] == ' ') --n;
    if (bulkEnding_.empty()) {
      text_.append(line, n);
      LineDone(lineStart_);
      return;
    }
    for (char c : bulkEnding_) line[n++] = c;
    text_.append(line, n);
    if (text_.size() >= fullAt_) Full();
    lineStart_ = text_.size();
  }
  // Where the out takes text of whole lines at once (Write), the ending it
  // puts behind each line; empty where it takes lines one by one. A long
  // report with such an out has another thread work out some of its lines.
  virtual std::string_view Ending() const { return {}; }
  // Whole lines, each with Ending() behind it, between two lines.
  virtual void Write(std::string_view text) { static_cast<void>(text); }

 protected:
  // The line from `start` to the end of text() is complete; the next one
  // starts at lineStart_ afterwards.
  virtual void LineDone(size_t start) = 0;
  // With bulkEnding_ set (at most two characters, what LineDone puts behind
  // a line), PutLine ends lines itself and calls Full once text() holds
  // fullAt_ characters.
  virtual void Full() {}
  std::string text_;
  size_t lineStart_ = 0;
  std::string_view bulkEnding_;
  size_t fullAt_ = static_cast<size_t>(-1);
};

// Lines handed one by one to a sink.
class SinkReportOut : public ReportOut {
 public:
  explicit SinkReportOut(const LineSink& sink) : sink_(sink) {}

 private:
  void LineDone(size_t start) override;
  const LineSink& sink_;
};

// Money with two decimals, rounded to the cent; "-" before a loss.
std::string FormatMoney(double amount);

// The edit routine's one-line summary of an entry, exactly 80 characters.
std::string EntrySummaryLine(const ReportEntry& entry);
// The same appended to line.
void AppendEntrySummaryLine(std::string& line, const ReportEntry& entry);

// How wide entry lines are: kScreen fits the 80 columns of the viewer (the
// summary line, long comments cut); kWhole, for files and the printer,
// shows every field whole, the comment running past column 80.
enum class ReportLayout { kScreen, kWhole };
std::string EntryReportLine(const ReportEntry& entry, ReportLayout layout);
void AppendEntryReportLine(std::string& line, const ReportEntry& entry, ReportLayout layout);

// The roles an entry gives a creator, e.g. "Writer, Penciller"; empty when
// it does not credit the creator.
std::string CreatorRoles(const ReportEntry& entry, uint16_t creator);

// The gaps between the lowest and the highest issue number held, as
// ranges: {4, 7, 8, 10} gives "5-6, 9"; empty when there is no gap.
std::string MissingIssueRanges(std::vector<uint16_t> held);

// The title list with copies, cost, value and gain or loss per title and
// the collection totals.
void TitleListReport(ReportSource& source, const LineSink& out);
void TitleListReport(ReportSource& source, ReportOut& out);

// One title's entries in summary-line form, with its description.
void TitleEntriesReport(const ReportTitle& title, const LineSink& out,
                        ReportLayout layout = ReportLayout::kScreen);
void TitleEntriesReport(const ReportTitle& title, ReportOut& out, ReportLayout layout);

// Every title with its entries, then the collection totals.
void InventoryReport(ReportSource& source, const LineSink& out,
                     ReportLayout layout = ReportLayout::kScreen);
void InventoryReport(ReportSource& source, ReportOut& out, ReportLayout layout);

// For each title, the gaps in its issue numbers per type; issues without a
// type are listed under kNoTypeLabel.
inline constexpr std::string_view kNoTypeLabel = "(none)";
void MissingIssuesReport(ReportSource& source, const LineSink& out);
void MissingIssuesReport(ReportSource& source, ReportOut& out);

// Every entry that credits the creator, title by title, with the role.
// creatorName is the name as shown to the user.
void CreatorReport(ReportSource& source, uint16_t creator, std::string_view creatorName,
                   const LineSink& out);
void CreatorReport(ReportSource& source, uint16_t creator, std::string_view creatorName,
                   ReportOut& out);

}  // namespace norva
