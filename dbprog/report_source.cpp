#include "dbprog/report_source.h"

#include "store/record_file.h"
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
  std::vector<ReportTitle> titles;
  // One buffered pass over TITLE2.NRV instead of an open per title.
  RecordFile totals(files_.fs(), files_.HostPath(kTitle2File), files_.DosName(kTitle2File),
                    TitleTotalsRecord::kSize);
  TitleTotalsRecord blank;
  std::vector<uint8_t> raw(TitleTotalsRecord::kSize);
  blank.EncodeTo(raw.data());
  totals.OpenOrCreate(raw.data(), 1);
  for (const TitleRecord& t : titles_) {
    ReportTitle r;
    r.number = t.titleNumber;
    r.name = t.name.str();
    // A title whose totals were never written holds nothing yet.
    if (t.titleNumber < totals.count()) {
      totals.Read(t.titleNumber, raw.data());
      const TitleTotalsRecord rec = TitleTotalsRecord::DecodeFrom(raw.data());
      r.copies = rec.copies;
      r.totalCost = rec.totalCost.ToDouble();
      r.totalValue = rec.totalValue.ToDouble();
    }
    titles.push_back(std::move(r));
  }
  totals.Close();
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
