#include "dbprog/report_source.h"

#include "store/records.h"

namespace norva {

ReportEntry ToReportEntry(const IssueEntry& entry) {
  ReportEntry r;
  r.type = entry.type.str();
  r.issueNumber = entry.issueNumber;
  r.cost = entry.cost.ToDouble();
  r.value = entry.value.ToDouble();
  r.condition = entry.condition;
  r.quantity = entry.quantity;
  r.comment = entry.comment.str();
  for (size_t i = 0; i < r.creators.size(); ++i) r.creators[i] = entry.creators[i];
  return r;
}

StoreReportSource::StoreReportSource(const DataFiles& files, const TitleDirectory& directory,
                                     bool keepEqualEntriesApart)
    : files_(files) {
  scratch_.keepEqualEntriesApart = keepEqualEntriesApart;
  for (const TitleRecord& t : directory) {
    if (t.name.empty() || t.titleNumber == 0) continue;
    // The first title of a number, as the store's lookups find it.
    byNumber_.emplace(t.titleNumber, titles_.size());
    titles_.push_back(t);
  }
}

std::vector<ReportTitle> StoreReportSource::Titles() {
  std::vector<uint16_t> numbers;
  numbers.reserve(titles_.size());
  for (const TitleRecord& t : titles_) numbers.push_back(t.titleNumber);
  const std::vector<TitleTotalsRecord> totals = ReadTitleTotals(files_, numbers);
  std::vector<ReportTitle> titles;
  titles.reserve(titles_.size());
  for (size_t i = 0; i < titles_.size(); ++i) {
    ReportTitle r;
    r.number = titles_[i].titleNumber;
    r.name = titles_[i].name.str();
    // A title whose totals were never written reads as blank: it holds nothing yet.
    r.copies = totals[i].copies;
    r.totalCost = totals[i].totalCost.ToDouble();
    r.totalValue = totals[i].totalValue.ToDouble();
    titles.push_back(std::move(r));
  }
  return titles;
}

void StoreReportSource::LoadEntries(ReportTitle& title) {
  scratch_.directory.Clear();
  const auto it = byNumber_.find(title.number);
  if (it != byNumber_.end()) scratch_.directory.Append(titles_[it->second]);
  scratch_.current = CurrentTitle{};
  scratch_.current.number = title.number;
  LoadTitleIssues(files_, scratch_);
  title.description.clear();
  for (const auto& line : scratch_.description) title.description.push_back(line.str());
  title.entries.clear();
  for (const IssueEntry& e : scratch_.issues) title.entries.push_back(ToReportEntry(e));
  FreeIssueList(scratch_.issues);
}

}  // namespace norva
