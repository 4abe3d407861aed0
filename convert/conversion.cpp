#include "convert/conversion.h"

namespace norva {

uint8_t RoundedAverage(uint64_t weight, uint64_t copies) {
  if (copies == 0) return 0;
  return static_cast<uint8_t>((2 * weight + copies) / (2 * copies));
}

Converter::Converter(const DosPaths& paths, bool keepApart)
    : paths_(paths),
      keepApart_(keepApart),
      totals_(paths),
      shortFile_(paths, false),
      fullFile_(paths, true),
      numberDone_(65536, false) {}

Converter::~Converter() = default;

const V2Titles& Converter::LoadTitles() {
  titles_ = LoadV2Titles(paths_);
  return titles_;
}

void Converter::WriteFirstTitleList() {
  std::vector<TitleRecord> list;
  for (const TitleRecordV2& t : titles_.titles) {
    TitleRecord r = TitleRecord::Blank();
    r.titleNumber = t.titleNumber;
    r.name = CountedString<40>(t.name.view());
    list.push_back(r);
  }
  WriteTitleList(paths_, list);
}

void Converter::PrepareTitleTotals() {
  totals_.Prepare(titles_.highestTitle);
  directory_.reserve(titles_.titles.size());
  entries_.emplace(V2Entries::Collect(paths_, titles_.titles));
  shortFile_.Open();
  fullFile_.Open();
}

void Converter::ConvertTitle(size_t i) {
  const TitleRecordV2& title = titles_.titles[i];
  const uint16_t t = title.titleNumber;
  entries_->PackedEntriesOf(i, &readOrder_);
  const std::vector<const uint8_t*>& entries = order_.Order(readOrder_, keepApart_);
  TitleSums sums = shortFile_.WriteTitle(t, entries);
  sums.Add(fullFile_.WriteTitle(t, entries));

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
  r.firstShort = shortFile_.head();
  r.firstFull = fullFile_.head();
  directory_.push_back(r);

  converted_.copies += sums.copies;
  converted_.cost += sums.cost;
  converted_.value += sums.value;
  runWeight_ += uint64_t{sums.copies} * average;
}

void Converter::FinishTitleTotals() {
  TitleTotalsRecord run;
  run.totalCost = Real48::FromDouble(converted_.cost);
  run.totalValue = Real48::FromDouble(converted_.value);
  run.copies = static_cast<uint16_t>(converted_.copies);
  // The mean over the true count: the 16-bit field may have wrapped.
  run.avgCondition =
      converted_.copies == 0 ? 0 : static_cast<uint8_t>(runWeight_ / converted_.copies);
  totals_.Write(0, run);
  // The data files are on disk before the directory that points into them.
  shortFile_.Close(true);
  fullFile_.Close(true);
  totals_.Close(true);
  WriteTitleList(paths_, directory_);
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
