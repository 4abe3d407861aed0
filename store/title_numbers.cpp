/*
 * Collects title numbers into a 65536-entry bitmap, one file after another; a file that does not
 * open adds no marks, so the result is the union of what could be read.
 */
#include "store/title_numbers.h"

#include "store/data_record_file.h"
#include "store/records.h"

namespace norva {
namespace {

void MarkOwners(const DataFiles& files, std::string_view leaf, size_t size,
                std::vector<bool>& used) {
  RecordFile f = DataRecordFile(files, leaf, size);
  if (!f.Open(OpenMode::kRead)) return;
  // The owner is a 16-bit field at the record's start, so it is at most 65535 and always within
  // the bitmap.
  for (uint64_t i = 0; i < f.count(); ++i) used[GetU16(f.View(i))] = true;
  f.Close();
}

}  // namespace

std::vector<bool> TitleNumbersInFiles(const DataFiles& files) {
  std::vector<bool> used(65536, false);
  {
    RecordFile f = DataRecordFile<TitleTotalsRecord>(files, kTitle2File);
    if (f.Open(OpenMode::kRead)) {
      for (uint64_t n = 1; n < f.count() && n < used.size(); ++n)
        if (TitleTotalsRecord::DecodeFrom(f.View(n)).copies != 0) used[n] = true;
      f.Close();
    }
  }
  MarkOwners(files, kMain1File, IssueShortRecord::kSize, used);
  MarkOwners(files, kMain2File, IssueFullRecord::kSize, used);
  used[0] = false;  // number 0 marks free records
  return used;
}

}  // namespace norva
