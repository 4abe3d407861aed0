#include "export/title_export.h"

#include <algorithm>
#include <cstring>

namespace norva {
namespace {

constexpr char kSmallDot = static_cast<char>(250);

// The entry handled last, for the repeat test; a title starts without one.
struct PreviousEntry {
  bool any = false;
  uint16_t issueNumber = 0;
  uint8_t condition = 0;
  uint8_t quantity = 0;
  Real48 cost;
  Real48 value;
  CountedString<7> type;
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

void PrepareTitleExport(uint32_t exportedTitle, std::span<const IssueEntry> entries,
                        const DescriptionLines& description, const CreatorLookup& creators,
                        TitleExport& out) {
  out.description = description;
  out.entries.clear();
  out.gimmicks = 0;
  out.copies = 0;
  out.artistRows = 0;
  out.heldBack.clear();
  out.issues.Clear();
  out.artist.Clear();
  out.marks.Clear();
  const TitleField title(exportedTitle);
  PreviousEntry prev;
  for (const IssueEntry& e : entries) {
    TitleExport::Entry& x = out.entries.emplace_back();
    const std::string_view code = ExportConditionCode(e.condition);
    bool knownType = true;
    const std::string_view printing = PrintingText(e.type.view(), &knownType);
    x.typeError = !knownType;
    x.gimmick = !printing.empty();

    // Only the first of a run of equal issue numbers carries its creators.
    const bool sameIssue = prev.any && e.issueNumber == prev.issueNumber;
    if (sameIssue) {
      // Money compared by value: zero has more than one stored form.
      x.repeated = e.quantity == prev.quantity && e.cost.ToDouble() == prev.cost.ToDouble() &&
                   e.value.ToDouble() == prev.value.ToDouble() && e.type == prev.type &&
                   e.condition == prev.condition && printing == prev.printing;
    }
    char* marks = out.marks.Room();
    *marks++ = '.';

    if (!x.repeated && !x.typeError) {
      x.copies = e.quantity;
      out.issues.Commit(PutIssueRow(out.issues.Room(), title, e, printing, code, e.comment.view()));
      // Most entries credit nobody: no rows to build.
      const bool credited = std::any_of(e.creators.begin(), e.creators.end(),
                                        [](uint16_t number) { return number != 0; });
      if (!sameIssue && credited) {
        for (const CreatorRow& r : BuildCreatorRows(e, creators)) {
          if (r.name.empty()) continue;
          *marks++ = '.';
          out.artist.Commit(
              PutArtistRow(out.artist.Room(), title, e.issueNumber, printing, r.name, r.marks));
          if (r.marks.writer) *marks++ = kSmallDot;
          if (r.marks.cover) *marks++ = '.';
          if (r.marks.pencils) *marks++ = kSmallDot;
          ++x.artistRows;
        }
      }
    } else {
      out.heldBack.push_back(e);
    }
    out.marks.Commit(marks);
    x.issuesEnd = static_cast<uint32_t>(out.issues.size());
    x.artistEnd = static_cast<uint32_t>(out.artist.size());
    x.marksEnd = static_cast<uint32_t>(out.marks.size());
    out.gimmicks += x.gimmick;
    out.copies += x.copies;
    out.artistRows += x.artistRows;

    prev.any = true;
    prev.issueNumber = e.issueNumber;
    prev.condition = e.condition;
    prev.quantity = e.quantity;
    prev.cost = e.cost;
    prev.value = e.value;
    prev.type = e.type;
    prev.printing = printing;
  }
}

}  // namespace norva
