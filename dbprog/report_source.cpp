#include "dbprog/report_source.h"

#include <algorithm>
#include <cstring>

#include "store/data_record_file.h"
#include "store/records.h"

namespace norva {
namespace {

// The fields of a stored issue record the reports read in place.
constexpr size_t kIssueAt = 10;
constexpr size_t kCostAt = 12;
constexpr size_t kValueAt = 18;
constexpr size_t kConditionAt = 24;
constexpr size_t kQuantityAt = 25;
constexpr size_t kCommentAt = 26;
constexpr size_t kCreatorsAt = 87;

// PackType of the record's type, from its length byte and 7 characters.
[[gnu::always_inline]] inline uint64_t PackStoredType(const uint8_t* p) {
  const unsigned n = p[2] < 7 ? p[2] : 7;
  const uint64_t raw = GetU32(p + 2) | (uint64_t{GetU32(p + 6)} << 32);
  const uint64_t chars = __builtin_bswap64(raw) << 8;
  const uint64_t keep = n == 0 ? 0 : ~uint64_t{0} << (64 - 8 * n);
  return (chars & keep) | n;
}

// NormaliseCondition, in line.
[[gnu::always_inline]] inline uint8_t StoredCondition(uint8_t c) {
  if (c <= 14) return c;
  return c >= 65 && c <= 78 ? static_cast<uint8_t>(c - 64) : 0;
}

EntryView ViewOfRecord(const uint8_t* p, bool full) {
  EntryView v;
  v.type = std::string_view(reinterpret_cast<const char*>(p + 3), p[2] < 7 ? p[2] : 7);
  v.issueNumber = GetU16(p + kIssueAt);
  v.cost = Real48ValueAt(p + kCostAt);
  v.value = Real48ValueAt(p + kValueAt);
  v.condition = StoredCondition(p[kConditionAt]);
  v.quantity = p[kQuantityAt];
  if (full) {
    const uint8_t n = p[kCommentAt];
    v.comment =
        std::string_view(reinterpret_cast<const char*>(p + kCommentAt + 1), n < 60 ? n : 60);
  }
  return v;
}

}  // namespace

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

// What the chains of one title hand on: the display-order key of each
// record (type, issue, condition), and the record's bytes where a report
// shows more than the key.
struct StoreReportSource::Taken {
  struct Key {
    uint64_t type = 0;
    uint32_t rest = 0;  // issue number << 8 | condition
    uint32_t at = 0;    // the record's place among those taken from its file
    bool operator==(const Key& o) const { return type == o.type && rest == o.rest; }
    bool operator<(const Key& o) const { return type != o.type ? type < o.type : rest < o.rest; }
  };
  std::vector<Key> shorts;
  std::vector<Key> fulls;
  // Records' bytes one after another, the room kept from title to title
  // and not cleared.
  struct Bytes {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
    size_t room = 0;
    void Add(const uint8_t* p, size_t n) {
      if (size + n > room) {
        const size_t more = std::max<size_t>(2 * room, 4096);
        std::unique_ptr<uint8_t[]> bigger(new uint8_t[more]);
        if (size != 0) std::memcpy(bigger.get(), data.get(), size);
        data = std::move(bigger);
        room = more;
      }
      std::memcpy(data.get() + size, p, n);
      size += n;
    }
  };
  Bytes shortBytes;
  Bytes fullBytes;
  bool keepBytes = false;
  uint16_t creator = 0;  // when not 0, the roles of each full record
  std::vector<uint8_t> roles;
  bool anyRole = false;
  bool shortsRising = true;
  bool fullsRising = true;
  std::vector<uint64_t> issueBits = std::vector<uint64_t>(65536 / 64, 0);  // kept clear
  std::vector<unsigned> touchedWords;

  void Reset(bool bytes, uint16_t credited) {
    keepBytes = bytes;
    creator = credited;
    Restart();
  }
  void Restart() {
    shorts.clear();
    fulls.clear();
    shortBytes.size = 0;
    fullBytes.size = 0;
    roles.clear();
    anyRole = false;
    shortsRising = fullsRising = true;
  }
  static Key KeyOf(const uint8_t* p, size_t at) {
    return Key{PackStoredType(p),
               static_cast<uint32_t>(GetU16(p + kIssueAt)) << 8 | StoredCondition(p[kConditionAt]),
               static_cast<uint32_t>(at)};
  }
  [[gnu::always_inline]] void Short(const uint8_t* p) {
    const Key k = KeyOf(p, shorts.size());
    if (!shorts.empty() && !(shorts.back() < k)) shortsRising = false;
    shorts.push_back(k);
    if (keepBytes) shortBytes.Add(p, IssueShortRecord::kSize);
  }
  [[gnu::always_inline]] void Full(const uint8_t* p) {
    const Key k = KeyOf(p, fulls.size());
    if (!fulls.empty() && !(fulls.back() < k)) fullsRising = false;
    fulls.push_back(k);
    if (keepBytes) fullBytes.Add(p, IssueFullRecord::kSize);
    if (creator != 0) {
      unsigned r = 0;  // without a branch per slot: credits fall anywhere
      for (size_t i = 0; i < kCreatorSlots; ++i)
        r |= static_cast<unsigned>(GetU16(p + kCreatorsAt + 2 * i) == creator) << i;
      roles.push_back(static_cast<uint8_t>(r));
      anyRole = anyRole || r != 0;
    }
  }
};

StoreReportSource::StoreReportSource(const DataFiles& files, const TitleDirectory& directory,
                                     bool keepEqualEntriesApart)
    : files_(files),
      keepEqualEntriesApart_(keepEqualEntriesApart),
      taken_(std::make_unique<Taken>()),
      reader_(files, keepEqualEntriesApart) {
  auto listing = std::make_shared<Listing>();
  listing->titles.reserve(directory.size());
  for (const TitleRecord& t : directory) {
    if (t.name.empty() || t.titleNumber == 0) continue;
    // The first title of a number, as the store's lookups find it.
    std::vector<uint32_t>& byNumber = listing->byNumber;
    if (byNumber.size() <= t.titleNumber) byNumber.resize(t.titleNumber + size_t{1}, 0);
    if (byNumber[t.titleNumber] == 0)
      byNumber[t.titleNumber] = static_cast<uint32_t>(listing->titles.size() + 1);
    listing->titles.push_back(t);
  }
  listing_ = std::move(listing);
}

StoreReportSource::StoreReportSource(const StoreReportSource& from, bool keepEqualEntriesApart)
    : files_(from.files_),
      keepEqualEntriesApart_(keepEqualEntriesApart),
      listing_(from.listing_),
      taken_(std::make_unique<Taken>()),
      reader_(from.files_, keepEqualEntriesApart) {}

StoreReportSource::~StoreReportSource() = default;

std::unique_ptr<ReportSource> StoreReportSource::Fork() {
  std::unique_ptr<StoreReportSource> other(new StoreReportSource(*this, keepEqualEntriesApart_));
  const std::vector<TitleRecord>& titles = listing_->titles;
  const bool descriptions = std::any_of(titles.begin(), titles.end(),
                                        [](const TitleRecord& t) { return t.firstLine >= 0; });
  other->reader_.OpenForRecords(descriptions);
  return other;
}

void StoreReportSource::ReadTotals() {
  // TITLE2.NRV read whole, as ReadTitleTotals reads it record by record.
  RecordFile f = DataRecordFile<TitleTotalsRecord>(files_, kTitle2File);
  f.OpenOrCreate(BlankImage<TitleTotalsRecord>().data(), 1, OpenMode::kRead);
  totalsCount_ = f.count();
  totals_.resize(static_cast<size_t>(totalsCount_) * TitleTotalsRecord::kSize);
  f.ReadRecords(0, totalsCount_, totals_.data());
  f.Close();
}

std::vector<ReportTitle> StoreReportSource::Titles() {
  std::vector<ReportTitle> titles(ListTitles());
  for (size_t i = 0; i < titles.size(); ++i) ListedTitle(i, titles[i]);
  return titles;
}

size_t StoreReportSource::ListTitles() {
  ReadTotals();
  return listing_->titles.size();
}

void StoreReportSource::ListedTitle(size_t i, ReportTitle& title) const {
  const TitleRecord& t = listing_->titles[i];
  title.number = t.titleNumber;
  title.name.assign(t.name.view());
  // A title whose totals were never written reads as blank: it holds nothing yet.
  title.copies = 0;
  title.totalCost = 0;
  title.totalValue = 0;
  if (title.number < totalsCount_) {
    const uint8_t* p = totals_.data() + size_t{title.number} * TitleTotalsRecord::kSize;
    title.totalCost = Real48ValueAt(p);
    title.totalValue = Real48ValueAt(p + 6);
    title.copies = GetU16(p + 12);
  }
}

const TitleRecord& StoreReportSource::Heads(uint16_t number) {
  // The heads of the first title of the number, as the store's lookups
  // find them; a number not in the directory has the heads a load starts
  // with.
  const std::vector<uint32_t>& byNumber = listing_->byNumber;
  if (number < byNumber.size() && byNumber[number] != 0)
    return listing_->titles[byNumber[number] - 1];
  noTitle_ = TitleRecord{};
  noTitle_.titleNumber = number;
  return noTitle_;
}

void StoreReportSource::LoadDescription(const TitleRecord& heads, ReportTitle& title) {
  title.description.clear();
  if (heads.firstLine < 0) return;  // no lines: all blank
  for (const auto& line : reader_.Description(heads)) title.description.push_back(line.str());
}

void StoreReportSource::LoadEntries(ReportTitle& title) {
  reader_.Load(Heads(title.number));
  title.description.clear();
  for (const auto& line : reader_.description()) title.description.push_back(line.str());
  const std::vector<IssueEntry>& entries = reader_.entries();
  // Kept capacity: the entries' strings are reused from title to title.
  title.entries.resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) ToReportEntry(entries[i], title.entries[i]);
}

bool StoreReportSource::InKeyOrder() {
  Taken& t = *taken_;
  // A load keeps short records that rise as they come, and puts each full
  // one where its key belongs; with no two keys alike nothing merges, and
  // the entries stand in key order. Anything else takes the load's own
  // steps.
  if (!t.shortsRising) return false;
  if (!t.fullsRising) {
    std::sort(t.fulls.begin(), t.fulls.end());
    if (std::adjacent_find(t.fulls.begin(), t.fulls.end()) != t.fulls.end()) return false;
  }
  if (t.shorts.empty() || t.fulls.empty()) return true;
  // A full key alike a short one has its issue number: the short ones'
  // issues as bits leave the few full ones to look up.
  std::vector<uint64_t>& bits = t.issueBits;
  std::vector<unsigned>& touched = t.touchedWords;
  touched.clear();
  unsigned word = t.shorts[0].rest >> 14;
  uint64_t gathered = 0;
  for (const Taken::Key& k : t.shorts) {
    const unsigned issue = k.rest >> 8;
    if (issue / 64 != word) {
      bits[word] |= gathered;
      touched.push_back(word);
      word = issue / 64;
      gathered = 0;
    }
    gathered |= uint64_t{1} << (issue % 64);
  }
  bits[word] |= gathered;
  touched.push_back(word);
  bool alike = false;
  for (const Taken::Key& k : t.fulls) {
    const unsigned issue = k.rest >> 8;
    if (((bits[issue / 64] >> (issue % 64)) & 1) != 0 &&
        std::binary_search(t.shorts.begin(), t.shorts.end(), k)) {
      alike = true;
      break;
    }
  }
  for (unsigned w : touched) bits[w] = 0;
  return !alike;
}

void StoreReportSource::LoadEntryViews(ReportTitle& title, std::vector<EntryView>& entries) {
  const TitleRecord& heads = Heads(title.number);
  LoadDescription(heads, title);
  entries.clear();
  taken_->Reset(true, 0);
  reader_.Records(heads, *taken_);
  if (!InKeyOrder()) {
    reader_.Load(heads);
    for (const IssueEntry& e : reader_.entries()) {
      entries.push_back(EntryView{e.type.view(), e.issueNumber, e.cost.ToDouble(),
                                  e.value.ToDouble(), e.condition, e.quantity, e.comment.view()});
    }
    return;
  }
  const Taken& t = *taken_;
  entries.reserve(t.shorts.size() + t.fulls.size());
  size_t i = 0;
  size_t j = 0;
  while (i < t.shorts.size() || j < t.fulls.size()) {
    if (j == t.fulls.size() || (i < t.shorts.size() && t.shorts[i] < t.fulls[j])) {
      entries.push_back(ViewOfRecord(
          t.shortBytes.data.get() + size_t{t.shorts[i++].at} * IssueShortRecord::kSize, false));
    } else {
      entries.push_back(ViewOfRecord(
          t.fullBytes.data.get() + size_t{t.fulls[j++].at} * IssueFullRecord::kSize, true));
    }
  }
}

void StoreReportSource::LoadIssueKeys(ReportTitle& title, std::vector<IssueKey>& keys) {
  // Merging equal entries and their order leave the issues held as they
  // are: the records taken give them.
  struct Keys {
    std::vector<IssueKey>& keys;
    [[gnu::always_inline]] void Short(const uint8_t* p) {
      keys.push_back({PackStoredType(p), GetU16(p + kIssueAt)});
    }
    [[gnu::always_inline]] void Full(const uint8_t* p) { Short(p); }
    void Restart() { keys.clear(); }
  } to{keys};
  keys.clear();
  reader_.Records(Heads(title.number), to);
}

void StoreReportSource::LoadCredits(ReportTitle& title, uint16_t creator,
                                    std::vector<Credit>& credits) {
  credits.clear();
  const TitleRecord& heads = Heads(title.number);
  Taken& t = *taken_;
  t.Reset(false, creator);
  reader_.Records(heads, t);
  // Only full records name creators: a title without one crediting the
  // creator has no entry that does, however its entries merge.
  if (!t.anyRole) return;
  if (InKeyOrder()) {
    for (const Taken::Key& k : t.fulls) {
      if (t.roles[k.at] != 0)
        credits.push_back({k.type, static_cast<uint16_t>(k.rest >> 8), t.roles[k.at]});
    }
    return;
  }
  reader_.Load(heads);
  for (const IssueEntry& e : reader_.entries()) {
    uint8_t roles = 0;
    for (size_t i = 0; i < kCreatorSlots; ++i)
      if (e.creators[i] == creator) roles = static_cast<uint8_t>(roles | (1u << i));
    if (roles != 0) credits.push_back({PackType(e.type.view()), e.issueNumber, roles});
  }
}

}  // namespace norva
