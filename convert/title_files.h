// The three title files as the converter writes them: TITLE1.NRV (the
// title directory, in name order), TITLE2.NRV (record n the totals of title
// n, record 0 the run's) and TITLE3.NRV (descriptions: none).
#pragma once

#include <cstdint>
#include <vector>

#include "store/dos_path.h"
#include "store/record_file.h"
#include "store/records.h"

namespace norva {

inline constexpr char kTitle1Name[] = "TITLE1.NRV";
inline constexpr char kTitle2Name[] = "TITLE2.NRV";
inline constexpr char kTitle3Name[] = "TITLE3.NRV";

// The name order of the records (equal names in the order given), as every
// reader of the directory expects it: indexes into titles.
std::vector<uint32_t> NameOrder(const std::vector<TitleRecord>& titles);
// Creates TITLE1.NRV anew holding titles[order[0]], titles[order[1]], ...,
// written straight: the save the converter runs in holds the file as it
// was and rolls a failed write back.
void WriteTitleList(const DosPaths& paths, const std::vector<TitleRecord>& titles,
                    const std::vector<uint32_t>& order, bool sync);

// TITLE2.NRV, open from PrepareTitleTotals to Finish.
class TitleTotalsFile {
 public:
  explicit TitleTotalsFile(const DosPaths& paths);
  // Opens (a missing file is created with one blank record) and blanks
  // records 0 to highestTitle; records behind them stay as they are.
  void Prepare(uint16_t highestTitle);
  void Write(uint16_t n, const TitleTotalsRecord& totals);
  void Close(bool sync) { file_.Close(sync); }

 private:
  RecordFile file_;
};

// PrepareDescriptions: TITLE3.NRV (a missing file is created with one
// blank record) gets a blank record 0; the rest stays as it is.
void PrepareDescriptions(const DosPaths& paths, bool sync);

}  // namespace norva
