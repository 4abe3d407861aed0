#include "export/title_export.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "store/le_fields.h"

namespace norva {
namespace {

constexpr char kSmallDot = static_cast<char>(250);

// The entry handled last, for the repeat test; a title starts without one.
struct PreviousEntry {
  const uint8_t* record = nullptr;  // its stored record, none at first
  uint16_t issueNumber = 0;
  uint8_t condition = 0;
  std::string_view type;
  std::string_view printing;  // one of the fixed printing texts
};

}  // namespace

void RowBuffer::Grow() {
  const size_t capacity = std::max<size_t>(2 * capacity_, 4 * kMaxRowBytes);
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

void PrepareTitleExport(uint32_t exportedTitle, const TitleRecord& title, CollectionReader& reader,
                        TitleRecords& records, const CreatorLookup& creators, TitleExport& out) {
  // The description first, as a load reads it before the chains.
  out.description = reader.Description(title);
  out.entries.clear();
  out.gimmicks = 0;
  out.copies = 0;
  out.artistRows = 0;
  out.heldBack.clear();
  out.heldAt.clear();
  out.issues.Clear();
  out.artist.Clear();
  out.marks.Clear();
  const TitleField field(exportedTitle);
  PreviousEntry prev;
  // One entry from its stored record.
  auto add = [&](const uint8_t* p, bool full) {
    TitleExport::Entry& x = out.entries.emplace_back();
    const uint8_t condition = StoredCondition(p);
    const std::string_view code = ExportConditionCode(condition);
    const std::string_view type(reinterpret_cast<const char*>(p + 3), p[2] < 7 ? p[2] : 7);
    const uint16_t issueNumber = GetU16(p + kStoredIssueAt);
    const uint8_t quantity = p[kStoredQuantityAt];
    bool knownType = true;
    const std::string_view printing = PrintingText(type, &knownType);
    x.typeError = !knownType;
    x.gimmick = !printing.empty();

    // Only the first of a run of equal issue numbers carries its creators.
    const bool sameIssue = prev.record != nullptr && issueNumber == prev.issueNumber;
    if (sameIssue) {
      // Money compared by value: zero has more than one stored form.
      const uint8_t* q = prev.record;
      x.repeated = quantity == q[kStoredQuantityAt] &&
                   Real48ValueAt(p + kStoredCostAt) == Real48ValueAt(q + kStoredCostAt) &&
                   Real48ValueAt(p + kStoredValueAt) == Real48ValueAt(q + kStoredValueAt) &&
                   type == prev.type && condition == prev.condition && printing == prev.printing;
    }
    char* marks = out.marks.Room();
    *marks++ = '.';

    if (!x.repeated && !x.typeError) {
      x.copies = quantity;
      std::string_view comment;
      if (full) {
        const uint8_t n = p[kStoredCommentAt];
        comment = std::string_view(reinterpret_cast<const char*>(p + kStoredCommentAt + 1),
                                   n < 60 ? n : 60);
      }
      out.issues.Commit(PutIssueRow(out.issues.Room(), field, p, printing, code, comment));
      if (full && !sameIssue) {
        std::array<uint16_t, kCreatorSlots> credits;
        bool credited = false;  // most entries credit nobody: no rows to build
        for (size_t i = 0; i < kCreatorSlots; ++i) {
          credits[i] = GetU16(p + kStoredCreatorsAt + 2 * i);
          credited = credited || credits[i] != 0;
        }
        if (credited) {
          for (const CreatorRow& r : BuildCreatorRows(credits, creators)) {
            if (r.name.empty()) continue;
            *marks++ = '.';
            out.artist.Commit(
                PutArtistRow(out.artist.Room(), field, issueNumber, printing, r.name, r.marks));
            if (r.marks.writer) *marks++ = kSmallDot;
            if (r.marks.cover) *marks++ = '.';
            if (r.marks.pencils) *marks++ = kSmallDot;
            ++x.artistRows;
          }
        }
      }
    } else {
      out.heldAt.push_back(static_cast<uint32_t>(out.entries.size() - 1));
      out.heldBack.push_back(full ? IssueEntry::FromFull(IssueFullRecord::DecodeFrom(p))
                                  : IssueEntry::FromShort(IssueShortRecord::DecodeFrom(p)));
    }
    out.marks.Commit(marks);
    x.issuesEnd = static_cast<uint32_t>(out.issues.size());
    x.artistEnd = static_cast<uint32_t>(out.artist.size());
    x.marksEnd = static_cast<uint32_t>(out.marks.size());
    out.gimmicks += x.gimmick;
    out.copies += x.copies;
    out.artistRows += x.artistRows;

    prev.record = p;
    prev.issueNumber = issueNumber;
    prev.condition = condition;
    prev.type = type;
    prev.printing = printing;
  };

  records.Reset(true);
  reader.Records(title, records);
  if (records.InKeyOrder()) {
    records.InOrder(add);
    return;
  }
  // Out of order or merging: the entries as a load gives them, each in
  // the form of a stored full record.
  reader.Load(title);
  const std::vector<IssueEntry>& entries = reader.entries();
  std::vector<uint8_t> stored(entries.size() * IssueFullRecord::kSize);
  for (size_t i = 0; i < entries.size(); ++i)
    entries[i].ToFull(title.titleNumber).EncodeTo(stored.data() + i * IssueFullRecord::kSize);
  for (size_t i = 0; i < entries.size(); ++i) add(stored.data() + i * IssueFullRecord::kSize, true);
}

}  // namespace norva
