// The reports as pure functions: each turns inventory data into lines of
// text (without line ends, no trailing blanks; 80 characters except where a
// figure outgrows its column), so that the same lines go to the viewer, the
// printer or a file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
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

// Where the generators get their titles: the directory order, one title at
// a time, so that a report over a large inventory never holds every entry.
class ReportSource {
 public:
  virtual ~ReportSource() = default;
  // The titles in directory order, with totals but without entries.
  virtual std::vector<ReportTitle> Titles() = 0;
  // Fills the description and the entries of a title returned by Titles().
  virtual void LoadEntries(ReportTitle& title) = 0;
};

using LineSink = std::function<void(std::string_view line)>;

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

// One title's entries in summary-line form, with its description.
void TitleEntriesReport(const ReportTitle& title, const LineSink& out,
                        ReportLayout layout = ReportLayout::kScreen);

// Every title with its entries, then the collection totals.
void InventoryReport(ReportSource& source, const LineSink& out,
                     ReportLayout layout = ReportLayout::kScreen);

// For each title, the gaps in its issue numbers per type; issues without a
// type are listed under kNoTypeLabel.
inline constexpr std::string_view kNoTypeLabel = "(none)";
void MissingIssuesReport(ReportSource& source, const LineSink& out);

// Every entry that credits the creator, title by title, with the role.
// creatorName is the name as shown to the user.
void CreatorReport(ReportSource& source, uint16_t creator, std::string_view creatorName,
                   const LineSink& out);

}  // namespace norva
