#include "convert/conversion.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <system_error>

#include "store/runtime_error.h"
#include "store/save.h"

namespace norva {

uint8_t RoundedAverage(uint64_t weight, uint64_t copies) {
  if (copies == 0) return 0;
  return static_cast<uint8_t>((2 * weight + copies) / (2 * copies));
}

Converter::Converter(const DosPaths& paths, bool keepApart)
    : paths_(paths),
      keepApart_(keepApart),
      totals_(paths),
      short_(paths, false),
      full_(paths, true),
      numberDone_(65536, false) {}

Converter::~Converter() { Stop(); }

const V2Titles& Converter::LoadTitles() {
  titles_ = LoadV2Titles(paths_);
  return titles_;
}

void Converter::WriteFirstTitleList() {
  // The journal learns of every file the run writes at once, not with a
  // sync of its own before each is first written.
  std::vector<std::string> files;
  for (const char* name : {kTitle1Name, kTitle2Name, kMain1Name, kMain2Name, kTitle3Name})
    files.push_back(paths_.Resolve(name));
  // A failure here stands for the first file's creation, which it precedes.
  if (IoCode c = paths_.journaled().Expect(files))
    throw RuntimeError(c, std::string("create ") + kTitle1Name);
  std::vector<TitleRecord> list;
  list.reserve(titles_.titles.size());
  for (const TitleRecordV2& t : titles_.titles) {
    TitleRecord r = TitleRecord::Blank();
    r.titleNumber = t.titleNumber;
    r.name = CountedString<40>(t.name.view());
    list.push_back(r);
  }
  nameOrder_ = NameOrder(list);
  // Written again at the end of the run, so not synced.
  WriteTitleList(paths_, list, nameOrder_, false);
}

void Converter::PrepareTitleTotals() {
  totals_.Prepare(titles_.highestTitle);
  entries_.emplace(V2Entries::Collect(paths_, titles_.titles));
  short_.file.Open();
  full_.file.Open();
  short_.titles.resize(titles_.titles.size());
  full_.titles.resize(titles_.titles.size());
  // The ordering first, so that the writer knows from its start whether it
  // has one.
  ordering_ = std::make_unique<Ordering>();
  try {
    ordering_->thread = std::thread([this] { OrderFullTitles(); });
  } catch (const std::system_error&) {
    ordering_.reset();
  }
  try {
    fullWriter_ = std::thread([this] { WriteFullFile(); });
  } catch (const std::system_error&) {
    fullInline_ = true;
    StopOrdering();
    ordering_.reset();
  }
}

void Converter::WriteTitleTo(FilePart& part, size_t i) {
  entries_->PackedEntriesOf(i, &part.readOrder, part.full ? 1 : 0);
  const TitleSums sums = part.file.WriteTitle(titles_.titles[i].titleNumber,
                                              part.order.Order(part.readOrder, keepApart_));
  part.titles[i] = {sums, part.file.head()};
}

void Converter::OrderFullTitles() {
  Ordering& o = *ordering_;
  try {
    for (size_t first = 0; first < titles_.titles.size(); first += kBatchTitles) {
      std::unique_lock held(o.lock);
      o.changed.wait(held, [&] { return o.made - o.taken < Ordering::kSlots || o.stopped; });
      if (o.stopped) return;
      held.unlock();
      // The slot is this thread's until it is counted as made.
      OrderedBatch& b = o.batches[o.made % Ordering::kSlots];
      b.entries.clear();
      b.ends.clear();
      b.merged.clear();
      const size_t end = std::min(titles_.titles.size(), first + kBatchTitles);
      for (size_t i = first; i < end; ++i) {
        entries_->PackedEntriesOf(i, &o.readOrder, 1);
        for (const uint8_t* e : o.order.Order(o.readOrder, keepApart_)) {
          if (o.order.OriginOf(e) != e) {
            std::memcpy(b.merged.emplace_back().data(), e, packed::SizeOf(e));
            e = b.merged.back().data();
          }
          b.entries.push_back(e);
        }
        b.ends.push_back(b.entries.size());
      }
      held.lock();
      ++o.made;
      o.changed.notify_all();
    }
  } catch (...) {
    std::lock_guard held(o.lock);
    o.error = std::current_exception();
    o.changed.notify_all();
  }
}

void Converter::WriteOrderedFullTitles() {
  Ordering& o = *ordering_;
  for (size_t first = 0; first < titles_.titles.size(); first += kBatchTitles) {
    std::unique_lock held(o.lock);
    o.changed.wait(held, [&] { return o.taken < o.made || o.error || o.stopped; });
    if (o.taken == o.made) {
      if (o.error) std::rethrow_exception(o.error);
      return;  // stopped
    }
    held.unlock();
    const OrderedBatch& b = o.batches[o.taken % Ordering::kSlots];
    size_t start = 0;
    for (size_t k = 0; k < b.ends.size(); ++k) {
      if (stop_.load(std::memory_order_relaxed)) return;
      const size_t i = first + k;
      const TitleSums sums = full_.file.WriteTitle(
          titles_.titles[i].titleNumber,
          std::span<const uint8_t* const>(b.entries.data() + start, b.ends[k] - start));
      full_.titles[i] = {sums, full_.file.head()};
      start = b.ends[k];
    }
    held.lock();
    ++o.taken;
    o.changed.notify_all();
  }
}

void Converter::WriteFullFile() {
  try {
    if (ordering_) {
      WriteOrderedFullTitles();
    } else {
      for (size_t i = 0; i < titles_.titles.size(); ++i) {
        if (stop_.load(std::memory_order_relaxed)) return;
        WriteTitleTo(full_, i);
      }
    }
    if (stop_.load(std::memory_order_relaxed)) return;
    full_.file.Close(true);
  } catch (...) {
    fullError_ = std::current_exception();
  }
  // Nothing more is taken: a failed writer leaves the ordering waiting.
  StopOrdering();
}

void Converter::StopOrdering() noexcept {
  if (!ordering_) return;
  {
    std::lock_guard held(ordering_->lock);
    ordering_->stopped = true;
  }
  ordering_->changed.notify_all();
  if (ordering_->thread.joinable()) ordering_->thread.join();
}

void Converter::Stop() noexcept {
  stop_ = true;
  // The ordering is stopped first, so that a writer waiting on it ends too.
  if (ordering_) {
    std::lock_guard held(ordering_->lock);
    ordering_->stopped = true;
  }
  if (ordering_) ordering_->changed.notify_all();
  if (fullWriter_.joinable()) {
    try {
      fullWriter_.join();
    } catch (...) {
      // Only a thread that cannot be joined throws here, and this one can.
    }
  }
  StopOrdering();
  // Each file's own write-behind thread too, before the save rolls back
  // under it. Closed files have none.
  short_.file.Discard();
  full_.file.Discard();
}

void Converter::JoinFullWriter() {
  if (fullWriter_.joinable()) fullWriter_.join();
  if (fullError_) std::rethrow_exception(fullError_);
}

void Converter::ConvertTitle(size_t i) {
  try {
    WriteTitleTo(short_, i);
    if (fullInline_) WriteTitleTo(full_, i);
  } catch (...) {
    Stop();
    throw;
  }
  titlesConverted_ = i + 1;
}

void Converter::FinishTitleTotals() {
  // The data files are on disk before the directory that points into them.
  try {
    short_.file.Close(true);
    if (fullInline_) full_.file.Close(true);
  } catch (...) {
    Stop();
    throw;
  }
  JoinFullWriter();

  directory_.reserve(titlesConverted_);
  for (size_t i = 0; i < titlesConverted_; ++i) {
    const TitleRecordV2& title = titles_.titles[i];
    const uint16_t t = title.titleNumber;
    TitleSums sums = short_.titles[i].sums;
    sums.Add(full_.titles[i].sums);
    const uint8_t average = RoundedAverage(sums.conditionWeight, sums.copies);
    // A number two titles share has one totals record: the first title's,
    // which holds the entries.
    if (!numberDone_[t]) {
      TitleTotalsRecord totals;
      totals.totalCost = Real48::FromDouble(sums.cost);
      totals.totalValue = Real48::FromDouble(sums.value);
      totals.copies = static_cast<uint16_t>(sums.copies);
      totals.avgCondition = average;
      totals_.Write(t, totals);
      numberDone_[t] = true;
    }

    TitleRecord r = TitleRecord::Blank();
    r.titleNumber = t;
    r.name = CountedString<40>(title.name.view());
    r.firstShort = short_.titles[i].head;
    r.firstFull = full_.titles[i].head;
    directory_.push_back(r);

    converted_.copies += sums.copies;
    converted_.cost += sums.cost;
    converted_.value += sums.value;
    runWeight_ += uint64_t{sums.copies} * average;
  }

  TitleTotalsRecord run;
  run.totalCost = Real48::FromDouble(converted_.cost);
  run.totalValue = Real48::FromDouble(converted_.value);
  run.copies = static_cast<uint16_t>(converted_.copies);
  // The mean over the true count: the 16-bit field may have wrapped.
  run.avgCondition =
      converted_.copies == 0 ? 0 : static_cast<uint8_t>(runWeight_ / converted_.copies);
  totals_.Write(0, run);
  totals_.Close(true);
  // The same names as the first list's when every title was converted, so
  // the same order.
  if (directory_.size() != nameOrder_.size()) nameOrder_ = NameOrder(directory_);
  WriteTitleList(paths_, directory_, nameOrder_, true);
}

void Converter::PrepareDescriptions() { norva::PrepareDescriptions(paths_, true); }

ConversionFigures Converter::Figures() const {
  ConversionFigures f;
  f.recorded = titles_.recorded;
  if (entries_) {
    f.found = entries_->found();
    f.strayEntries = entries_->strayEntries();
  }
  f.converted = converted_;
  return f;
}

}  // namespace norva
