// The reports' view of the inventory files: titles in directory order with
// their TITLE2.NRV totals, and each title's description and entries loaded
// on request as the store loads a title.
#pragma once

#include <unordered_map>
#include <vector>

#include "dbprog/report_lines.h"
#include "store/collection_reader.h"
#include "store/dos_path.h"
#include "store/issue_list.h"
#include "store/title_directory.h"

namespace norva {

// Converts one stored entry to the reports' form.
ReportEntry ToReportEntry(const IssueEntry& entry);
// The same into r, reusing its strings.
void ToReportEntry(const IssueEntry& entry, ReportEntry& r);

class StoreReportSource : public ReportSource {
 public:
  // Works on a copy of the directory, so that loading titles for a report
  // leaves the program's title being processed and its entries alone.
  // keepEqualEntriesApart: the data directory's mode, so that entries are
  // listed as the edit routine lists them.
  StoreReportSource(const DataFiles& files, const TitleDirectory& directory,
                    bool keepEqualEntriesApart);

  std::vector<ReportTitle> Titles() override;
  void LoadEntries(ReportTitle& title) override;

 private:
  const DataFiles& files_;
  std::vector<TitleRecord> titles_;  // named titles in directory order
  std::unordered_map<uint16_t, size_t> byNumber_;
  // Loads titles apart from the program's title being processed, keeping
  // the files open across the titles of one report.
  CollectionReader reader_;
};

}  // namespace norva
