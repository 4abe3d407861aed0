#include "dbprog/report_source.h"

#include "store/records.h"

namespace norva {

void ToReportEntry(const IssueEntry& entry, ReportEntry& r) {
  r.type.assign(entry.type.view());
  r.issueNumber = entry.issueNumber;
  r.cost = entry.cost.ToDouble();
  r.value = entry.value.ToDouble();
  r.condition = entry.condition;
  r.quantity = entry.quantity;
  r.comment.assign(entry.comment.view());
  for (size_t i = 0; i < r.creators.size(); ++i) r.creators[i] = entry.creators[i];
}

ReportEntry ToReportEntry(const IssueEntry& entry) {
  ReportEntry r;
  ToReportEntry(entry, r);
  return r;
}

StoreReportSource::StoreReportSource(const DataFiles& files, const TitleDirectory& directory,
                                     bool keepEqualEntriesApart)
    : files_(files), reader_(files, keepEqualEntriesApart) {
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
  // The heads of the first title of the number, as the store's lookups
  // find them; a number not in the directory has the heads a load starts
  // with.
  TitleRecord heads;
  heads.titleNumber = title.number;
  const auto it = byNumber_.find(title.number);
  if (it != byNumber_.end()) heads = titles_[it->second];
  reader_.Load(heads);
  title.description.clear();
  for (const auto& line : reader_.description()) title.description.push_back(line.str());
  const std::vector<IssueEntry>& entries = reader_.entries();
  // Kept capacity: the entries' strings are reused from title to title.
  title.entries.resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) ToReportEntry(entries[i], title.entries[i]);
}

}  // namespace norva
