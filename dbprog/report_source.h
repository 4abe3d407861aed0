// The reports' view of the inventory files: titles in directory order with
// their TITLE2.NRV totals, and each title's description and entries loaded
// on request as the store loads a title.
#pragma once

#include <memory>
#include <vector>

#include "dbprog/report_lines.h"
#include "store/collection_reader.h"
#include "store/dos_path.h"
#include "store/issue_list.h"
#include "store/title_directory.h"
#include "store/title_records.h"

namespace norva {

// Converts one stored entry to the reports' form.
ReportEntry ToReportEntry(const IssueEntry& entry);
// The same into r, reusing its strings.
void ToReportEntry(const IssueEntry& entry, ReportEntry& r);

class StoreReportSource : public ReportSource {
 public:
  // Loading titles for a report leaves the program's title being processed
  // and its entries alone. The directory's titles are not copied: it must
  // outlive this source and its forks and stay unchanged meanwhile.
  // keepEqualEntriesApart: the data directory's mode, so that entries are
  // listed as the edit routine lists them.
  StoreReportSource(const DataFiles& files, const TitleDirectory& directory,
                    bool keepEqualEntriesApart);
  ~StoreReportSource() override;

  std::vector<ReportTitle> Titles() override;
  void LoadEntries(ReportTitle& title) override;
  // Straight from the file blocks; where the chains are out of display
  // order or hold equal entries, from what LoadEntries loads.
  void LoadEntryViews(ReportTitle& title, std::vector<EntryView>& entries) override;
  void LoadIssueKeys(ReportTitle& title, std::vector<IssueKey>& keys) override;
  void LoadHeldIssues(ReportTitle& title, HeldIssues& held) override;
  void LoadCredits(ReportTitle& title, uint16_t creator, std::vector<Credit>& credits) override;
  // The same titles with files of their own, opened here.
  std::unique_ptr<ReportSource> Fork() override;
  // The directory's titles with TITLE2.NRV read whole: no list built.
  size_t ListTitles() override;
  void ListedTitle(size_t i, ReportTitle& title) const override;

 private:
  StoreReportSource(const StoreReportSource& from, bool keepEqualEntriesApart);
  const TitleRecord& Heads(uint16_t number);
  void LoadDescription(const TitleRecord& heads, ReportTitle& title);
  // What the creator report takes of a title's records, and whether the
  // full ones stand in display order as a load would give them.
  struct Credits;
  struct ShortIssues;
  bool CreditsInKeyOrder(const TitleRecord& heads);
  void ReadTotals();
  const DataFiles& files_;
  bool keepEqualEntriesApart_;
  struct Listing {
    std::vector<const TitleRecord*> titles;  // named titles in directory order
    // By title number, the first title of the number (+1; 0 for none).
    std::vector<uint32_t> byNumber;
    bool descriptions = false;  // whether any title has description lines
  };
  std::shared_ptr<const Listing> listing_;  // shared with the forks
  std::vector<uint8_t> totals_;             // TITLE2.NRV, by ListTitles
  uint64_t totalsCount_ = 0;
  TitleRecord noTitle_;
  std::unique_ptr<TitleRecords> taken_;  // for the inventory report
  std::unique_ptr<Credits> credits_;
  // Loads titles apart from the program's title being processed, keeping
  // the files open across the titles of one report.
  CollectionReader reader_;
};

}  // namespace norva
