#include "dbprog/report_source.h"

#include <algorithm>
#include <cstring>

#include "store/data_record_file.h"
#include "store/records.h"
#include "store/title_records.h"

namespace norva {
namespace {

EntryView ViewOfRecord(const uint8_t* p, bool full) {
  EntryView v;
  v.type = std::string_view(reinterpret_cast<const char*>(p + 3), p[2] < 7 ? p[2] : 7);
  v.issueNumber = GetU16(p + kStoredIssueAt);
  v.cost = Real48ValueAt(p + kStoredCostAt);
  v.value = Real48ValueAt(p + kStoredValueAt);
  v.condition = StoredCondition(p);
  v.quantity = p[kStoredQuantityAt];
  if (full) {
    const uint8_t n = p[kStoredCommentAt];
    v.comment =
        std::string_view(reinterpret_cast<const char*>(p + kStoredCommentAt + 1), n < 60 ? n : 60);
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

// What the creator report takes of a title's short records: whether their
// keys rise, and their issues as bits (in room kept clear between titles),
// which leave the few full keys that may be alike a short one to look up.
// Copies as plain bytes, so that a walk keeps it in registers.
struct StoreReportSource::ShortIssues {
  uint64_t* bits = nullptr;
  unsigned word = 0;             // bits of this word gather in `gathered` first
  uint64_t gathered = 0;         // (issues mostly come in runs)
  unsigned loWord = 65536 / 64;  // the words set (none yet)
  unsigned hiWord = 0;
  TitleRecords::Key last{};
  bool any = false;
  bool rising = true;

  [[gnu::always_inline]] void Short(const uint8_t* p) {
    const TitleRecords::Key k = TitleRecords::KeyOf(p, 0);
    if (any && !(last < k)) rising = false;
    last = k;
    any = true;
    const unsigned issue = k.rest >> 8;
    if (issue / 64 != word) {
      Gathered();
      word = issue / 64;
    }
    gathered |= uint64_t{1} << (issue % 64);
  }
  void Full(const uint8_t*) {}
  // After a walk, before MayHold.
  void Gathered() {
    if (gathered == 0) return;
    bits[word] |= gathered;
    gathered = 0;
    loWord = std::min(loWord, word);
    hiWord = std::max(hiWord, word);
  }
  bool MayHold(unsigned issue) const {
    const unsigned w = issue / 64;
    return w >= loWord && w <= hiWord && ((bits[w] >> (issue % 64)) & 1) != 0;
  }
  void Restart() {
    Gathered();
    if (loWord <= hiWord) std::fill(bits + loWord, bits + hiWord + 1, 0);
    loWord = 65536 / 64;
    hiWord = 0;
    any = false;
    rising = true;
  }
};

// The full records' keys and the roles each gives the creator, the short
// records as ShortIssues takes them, and the short keys where those are
// looked up.
struct StoreReportSource::Credits {
  uint16_t creator = 0;
  std::vector<TitleRecords::Key> fulls;
  std::vector<uint8_t> roles;
  bool fullsRising = true;
  bool anyRole = false;
  std::vector<uint64_t> bits = std::vector<uint64_t>(65536 / 64, 0);  // kept clear
  ShortIssues shorts;
  std::vector<TitleRecords::Key> shortKeys;

  void Restart() {
    fulls.clear();
    roles.clear();
    fullsRising = true;
    anyRole = false;
  }
  void Short(const uint8_t*) {}
  [[gnu::always_inline]] void Full(const uint8_t* p) {
    const TitleRecords::Key k = TitleRecords::KeyOf(p, fulls.size());
    if (!fulls.empty() && !(fulls.back() < k)) fullsRising = false;
    fulls.push_back(k);
    unsigned r = 0;  // without a branch per slot: credits fall anywhere
    for (size_t i = 0; i < kCreatorSlots; ++i)
      r |= static_cast<unsigned>(GetU16(p + kStoredCreatorsAt + 2 * i) == creator) << i;
    roles.push_back(static_cast<uint8_t>(r));
    anyRole = anyRole || r != 0;
  }
};

namespace {

// Walks a chain for its errors alone.
struct NoRecords {
  void Short(const uint8_t*) {}
  void Full(const uint8_t*) {}
  void Restart() {}
};

}  // namespace

StoreReportSource::StoreReportSource(const DataFiles& files, const TitleDirectory& directory,
                                     bool keepEqualEntriesApart)
    : files_(files),
      keepEqualEntriesApart_(keepEqualEntriesApart),
      taken_(std::make_unique<TitleRecords>()),
      credits_(std::make_unique<Credits>()),
      reader_(files, keepEqualEntriesApart) {
  auto listing = std::make_shared<Listing>();
  listing->titles.reserve(directory.size());
  for (const TitleRecord& t : directory) {
    if (t.name.empty() || t.titleNumber == 0) continue;
    // The first title of a number, as the store's lookups find it.
    // Grown by doubling: room past the highest number reads as no title.
    std::vector<uint32_t>& byNumber = listing->byNumber;
    if (byNumber.size() <= t.titleNumber)
      byNumber.resize(std::max<size_t>(t.titleNumber + size_t{1}, 2 * byNumber.size()), 0);
    if (byNumber[t.titleNumber] == 0)
      byNumber[t.titleNumber] = static_cast<uint32_t>(listing->titles.size() + 1);
    listing->titles.push_back(&t);
    listing->descriptions = listing->descriptions || t.firstLine >= 0;
  }
  listing_ = std::move(listing);
}

StoreReportSource::StoreReportSource(const StoreReportSource& from, bool keepEqualEntriesApart)
    : files_(from.files_),
      keepEqualEntriesApart_(keepEqualEntriesApart),
      listing_(from.listing_),
      taken_(std::make_unique<TitleRecords>()),
      credits_(std::make_unique<Credits>()),
      reader_(from.files_, keepEqualEntriesApart) {}

StoreReportSource::~StoreReportSource() = default;

std::unique_ptr<ReportSource> StoreReportSource::Fork() {
  std::unique_ptr<StoreReportSource> other(new StoreReportSource(*this, keepEqualEntriesApart_));
  other->reader_.OpenForRecords(listing_->descriptions);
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
  const TitleRecord& t = *listing_->titles[i];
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
    return *listing_->titles[byNumber[number] - 1];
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

void StoreReportSource::LoadEntryViews(ReportTitle& title, std::vector<EntryView>& entries) {
  const TitleRecord& heads = Heads(title.number);
  LoadDescription(heads, title);
  entries.clear();
  TitleRecords& t = *taken_;
  t.Reset(true);
  reader_.Records(heads, t);
  if (!t.InKeyOrder()) {
    reader_.Load(heads);
    for (const IssueEntry& e : reader_.entries()) {
      entries.push_back(EntryView{e.type.view(), e.issueNumber, e.cost.ToDouble(),
                                  e.value.ToDouble(), e.condition, e.quantity, e.comment.view()});
    }
    return;
  }
  entries.reserve(t.shorts().size() + t.fulls().size());
  t.InOrder([&entries](const uint8_t* p, bool full) { entries.push_back(ViewOfRecord(p, full)); });
}

void StoreReportSource::LoadIssueKeys(ReportTitle& title, std::vector<IssueKey>& keys) {
  // Merging equal entries and their order leave the issues held as they
  // are: the records taken give them.
  struct Keys {
    std::vector<IssueKey>& keys;
    [[gnu::always_inline]] void Short(const uint8_t* p) {
      keys.push_back({PackStoredType(p), GetU16(p + kStoredIssueAt)});
    }
    [[gnu::always_inline]] void Full(const uint8_t* p) { Short(p); }
    void Restart() { keys.clear(); }
  } to{keys};
  keys.clear();
  reader_.Records(Heads(title.number), to);
}

void StoreReportSource::LoadHeldIssues(ReportTitle& title, HeldIssues& held) {
  // As LoadIssueKeys, each record's issue added as it is walked.
  struct Issues {
    HeldIssues::Gatherer g;
    [[gnu::always_inline]] void Short(const uint8_t* p) {
      g.Add(PackStoredType(p), GetU16(p + kStoredIssueAt));
    }
    [[gnu::always_inline]] void Full(const uint8_t* p) { Short(p); }
    void Restart() { g.Restart(); }
  } to{held.Gather()};
  try {
    reader_.Records(Heads(title.number), to);
  } catch (...) {
    held.Clear();  // the walk's copy set bits that `to` does not know of
    throw;
  }
  held.Gathered(to.g);
}

void StoreReportSource::LoadCredits(ReportTitle& title, uint16_t creator,
                                    std::vector<Credit>& credits) {
  credits.clear();
  const TitleRecord& heads = Heads(title.number);
  Credits& t = *credits_;
  // Only full records name creators: their chain first, and the short one
  // only for its errors where none credits the creator. A load would meet
  // the short chain's error first.
  t.creator = creator;
  t.Restart();
  try {
    reader_.FullRecords(heads, t);
  } catch (...) {
    NoRecords none;
    reader_.ShortRecords(heads, none);
    throw;
  }
  if (!t.anyRole) {
    // No full record credits the creator: no entry does, however the
    // entries merge.
    NoRecords none;
    reader_.ShortRecords(heads, none);
    return;
  }
  ShortIssues& shorts = t.shorts;
  shorts.bits = t.bits.data();
  try {
    reader_.ShortRecords(heads, shorts);
  } catch (...) {
    // The walk's copy set bits that shorts does not know of.
    std::fill(t.bits.begin(), t.bits.end(), 0);
    shorts = ShortIssues{};
    throw;
  }
  shorts.Gathered();
  const bool inOrder = CreditsInKeyOrder(heads);
  shorts.Restart();
  if (inOrder) {
    for (const TitleRecords::Key& k : t.fulls) {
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

bool StoreReportSource::CreditsInKeyOrder(const TitleRecord& heads) {
  // As TitleRecords::InKeyOrder, from the short records' bits: the short
  // keys are taken only where a full key has the issue of a short one.
  Credits& t = *credits_;
  const ShortIssues& shorts = t.shorts;
  if (!shorts.rising) return false;
  if (!t.fullsRising) {
    std::sort(t.fulls.begin(), t.fulls.end());
    if (std::adjacent_find(t.fulls.begin(), t.fulls.end()) != t.fulls.end()) return false;
  }
  if (!shorts.any) return true;
  const bool mayBeAlike =
      std::any_of(t.fulls.begin(), t.fulls.end(),
                  [&](const TitleRecords::Key& k) { return shorts.MayHold(k.rest >> 8); });
  if (!mayBeAlike) return true;
  struct Keys {
    std::vector<TitleRecords::Key>& keys;
    [[gnu::always_inline]] void Short(const uint8_t* p) {
      keys.push_back(TitleRecords::KeyOf(p, keys.size()));
    }
    void Full(const uint8_t*) {}
    void Restart() { keys.clear(); }
  } to{t.shortKeys};
  t.shortKeys.clear();
  reader_.ShortRecords(heads, to);
  // Rising, so sorted.
  return std::none_of(t.fulls.begin(), t.fulls.end(), [&](const TitleRecords::Key& k) {
    return std::binary_search(t.shortKeys.begin(), t.shortKeys.end(), k);
  });
}

}  // namespace norva
