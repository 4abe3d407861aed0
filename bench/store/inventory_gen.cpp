/*
 * Builds five linked data files as byte arrays in memory and writes them out only once all are
 * complete. A first pass deals entries to the titles round by round, appending each to the short
 * or the full array and patching the link of the title's previous record there. Per-title state
 * carries chain heads, tails and running sums into a second pass, which makes the directory and
 * totals records.
 */
#include "bench/store/inventory_gen.h"

#include <cstdio>
#include <vector>

#include "store/record_file.h"
#include "store/records.h"

namespace norva {
namespace {

// Grows the array to reach record n, so records may be placed out of order: title2 gets its record
// 0 last.
template <typename R>
void Put(std::vector<uint8_t>& bytes, uint64_t n, const R& r) {
  if (bytes.size() < (n + 1) * R::kSize) bytes.resize((n + 1) * R::kSize);
  r.EncodeTo(bytes.data() + n * R::kSize);
}

}  // namespace

void GenerateInventory(FileSystem& fs, const std::string& dir, const InventoryShape& shape) {
  // Index 0 is the short file and 1 the full one; -1 means the title has no record there yet.
  struct TitleState {
    int32_t first[2] = {-1, -1};
    int64_t last[2] = {-1, -1};
    uint32_t copies = 0;
    uint64_t cond = 0;
    double cost = 0;
    double value = 0;
  };
  std::vector<TitleState> state(shape.titles + 1);
  std::vector<uint8_t> main[2];
  uint64_t count[2] = {0, 0};
  // Rounded up so no entry is lost: 12 entries in 5 rounds give 3 a round, and the fifth round
  // stops at index 12.
  uint32_t perRound = (shape.entriesPerTitle + shape.rounds - 1) / shape.rounds;
  uint64_t serial = 0;

  for (uint32_t round = 0; round < shape.rounds; ++round) {
    for (uint32_t t = 1; t <= shape.titles; ++t) {
      for (uint32_t k = 0; k < perRound; ++k) {
        uint32_t index = round * perRound + k;
        if (index >= shape.entriesPerTitle) break;
        // Counts across all titles and drives every field below, so the same shape gives the same
        // files.
        ++serial;
        IssueFullRecord r;
        r.titleNumber = static_cast<uint16_t>(t);
        r.issueNumber = static_cast<uint16_t>(index + 1);  // chains in display order
        r.cost = Real48::FromDouble(0.25 * static_cast<double>(1 + serial % 400));
        r.value = Real48::FromDouble(0.5 * static_cast<double>(1 + serial % 400));
        r.condition = static_cast<uint8_t>(1 + serial % 14);
        r.quantity = static_cast<uint8_t>(1 + serial % 3);
        if (serial % shape.commentEvery == 0) r.comment = "first printing, signed";
        if (serial % shape.creatorsEvery == 0) r.creators = {1000, 1001, 0, 1002, 0, 1003, 0};
        bool full = !r.comment.empty() || r.creators[0] != 0;
        int f = full ? 1 : 0;
        uint64_t at = count[f]++;
        TitleState& s = state[t];
        if (s.last[f] >= 0) {
          // Link the previous record of this title in this file to the new one.
          size_t size = full ? IssueFullRecord::kSize : IssueShortRecord::kSize;
          // The link is the last four bytes of either record format, so the already encoded record
          // is patched in place.
          PutI32(main[f].data() + s.last[f] * size + size - 4, static_cast<int32_t>(at));
        } else {
          s.first[f] = static_cast<int32_t>(at);
        }
        s.last[f] = static_cast<int64_t>(at);
        r.next = -1;
        if (full) {
          Put(main[1], at, r);
        } else {
          Put(main[0], at, IssueEntry::FromFull(r).ToShort(r.titleNumber));
        }
        s.copies += r.quantity;
        s.cond += uint64_t{r.condition} * r.quantity;
        s.cost += r.quantity * r.cost.ToDouble();
        s.value += r.quantity * r.value.ToDouble();
      }
    }
  }
  // A blank record follows the last entry; no chain points to it.
  Put(main[0], count[0], IssueShortRecord::Blank());
  Put(main[1], count[1], IssueFullRecord::Blank());

  std::vector<uint8_t> title1, title2, title3;
  uint32_t dbCopies = 0;
  uint64_t dbWeighted = 0;
  double dbCost = 0, dbValue = 0;
  for (uint32_t t = 1; t <= shape.titles; ++t) {
    const TitleState& s = state[t];
    TitleRecord tr;
    tr.titleNumber = static_cast<uint16_t>(t);
    char name[41];
    std::snprintf(name, sizeof name, "TITLE %05u", t);
    tr.name = name;
    tr.firstShort = s.first[0];
    tr.firstFull = s.first[1];
    tr.firstLine = -1;
    Put(title1, t - 1, tr);
    TitleTotalsRecord tt;
    tt.copies = static_cast<uint16_t>(s.copies);
    tt.totalCost = Real48::FromDouble(s.cost);
    tt.totalValue = Real48::FromDouble(s.value);
    // Truncates: a weight of 17 over 6 copies gives 2.
    tt.avgCondition = s.copies ? static_cast<uint8_t>(s.cond / s.copies) : 0;
    Put(title2, t, tt);
    dbCopies += tt.copies;
    dbWeighted += uint64_t{tt.avgCondition} * tt.copies;
    dbCost += tt.totalCost.ToDouble();
    dbValue += tt.totalValue.ToDouble();
  }
  TitleTotalsRecord r0;
  // Keeps the low 16 bits: the default shape's 2,000,000 copies are stored as 33920. The average
  // below divides by the full count.
  r0.copies = static_cast<uint16_t>(dbCopies);
  r0.totalCost = Real48::FromDouble(dbCost);
  r0.totalValue = Real48::FromDouble(dbValue);
  r0.avgCondition = dbCopies ? static_cast<uint8_t>(dbWeighted / dbCopies) : 0;
  Put(title2, 0, r0);
  Put(title2, shape.titles + 1, TitleTotalsRecord::Blank());
  Put(title3, 0, TitleDescriptionLine::Blank());

  auto write = [&](const char* leaf, const std::vector<uint8_t>& bytes) {
    std::string path = dir + "/" + leaf;
    WriteWholeFile(fs, path, path, bytes, false);
  };
  write("title1.nrv", title1);
  write("title2.nrv", title2);
  write("title3.nrv", title3);
  write("main_1.nrv", main[0]);
  write("main_2.nrv", main[1]);
}

}  // namespace norva
