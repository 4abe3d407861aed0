/*
 * Converts the fixed-size records of the help files to and from memory and assembles the topic a
 * window shows. HelpTopicFile keeps the whole topic file in memory, so reading a record touches no
 * file. LoadHelpTopic joins a record with the texts its entry numbers name in the engine, whose
 * text set must already be open under the given slot. A topic number is the index of its record.
 */
#include "help/help_files.h"

#include <algorithm>

#include "store/le_fields.h"
#include "store/runtime_error.h"

namespace norva {

namespace {

// After the length byte and 26 title bytes the related numbers start at 27, and the line numbers
// at 27 + 12 = 39; 39 + 84 gives the 123 asserted below.
constexpr int kRelatedOffset = 1 + kHelpTitleCapacity;
constexpr int kLinesOffset = kRelatedOffset + 2 * kHelpRelatedCount;
static_assert(kLinesOffset + 2 * kHelpLineCount == kHelpTopicRecordSize);

}  // namespace

void HelpTopicRecord::Encode(uint8_t out[kHelpTopicRecordSize]) const {
  std::fill(out, out + kHelpTopicRecordSize, 0);
  const size_t length = std::min<size_t>(topicTitle.size(), kHelpTitleCapacity);
  out[0] = static_cast<uint8_t>(length);
  for (size_t i = 0; i < length; ++i) out[1 + i] = static_cast<uint8_t>(topicTitle[i]);
  // The mark sits in the first title character, so it needs a title that is not empty: 'W' (87) is
  // stored as 215.
  if (compact && length > 0) out[1] = static_cast<uint8_t>(out[1] + 128);
  for (int i = 0; i < kHelpRelatedCount; ++i) PutI16(&out[kRelatedOffset + 2 * i], related[i]);
  for (int i = 0; i < kHelpLineCount; ++i) PutI16(&out[kLinesOffset + 2 * i], lines[i]);
}

HelpTopicRecord HelpTopicRecord::Decode(const uint8_t in[kHelpTopicRecordSize]) {
  HelpTopicRecord r;
  const size_t length = std::min<size_t>(in[0], kHelpTitleCapacity);
  r.topicTitle.assign(reinterpret_cast<const char*>(in + 1), length);
  if (length > 0 && in[1] > 128) {
    r.compact = true;
    r.topicTitle[0] = static_cast<char>(in[1] - 128);
  }
  for (int i = 0; i < kHelpRelatedCount; ++i) r.related[i] = GetI16(&in[kRelatedOffset + 2 * i]);
  for (int i = 0; i < kHelpLineCount; ++i) r.lines[i] = GetI16(&in[kLinesOffset + 2 * i]);
  return r;
}

std::unique_ptr<HelpTopicFile> HelpTopicFile::Open(FileSystem& fs, const std::string& path) {
  std::unique_ptr<RandomFile> file;
  if (fs.Open(path, OpenMode::kRead, &file) != 0) return nullptr;
  auto f = std::unique_ptr<HelpTopicFile>(new HelpTopicFile);
  uint64_t size = 0;
  if (IoCode rc = file->Size(&size)) throw RuntimeError(rc, "help topic file " + path);
  // The division drops a partial record at the end: 300 bytes give 2 records, and 246 bytes are
  // read.
  f->count_ = static_cast<int32_t>(size / kHelpTopicRecordSize);
  f->bytes_.resize(static_cast<size_t>(f->count_) * kHelpTopicRecordSize);
  size_t got = 0;
  if (IoCode rc = file->ReadAt(0, f->bytes_.data(), f->bytes_.size(), &got)) {
    throw RuntimeError(rc, "help topic file " + path);
  }
  // A short read must not pass: the zero bytes left over would decode as entry 0, not as the -1
  // that means no text.
  if (got != f->bytes_.size()) throw RuntimeError(kErrReadPastEnd, "help topic file " + path);
  return f;
}

HelpTopicRecord HelpTopicFile::Read(int32_t n) const {
  // The buffer holds whole records only, so checking the first byte with at() covers all 123. An n
  // past the end throws std::out_of_range.
  return HelpTopicRecord::Decode(&bytes_.at(static_cast<size_t>(n) * kHelpTopicRecordSize));
}

std::vector<int16_t> ReadTopicList(FileSystem& fs, const std::string& path) {
  std::unique_ptr<RandomFile> file;
  if (IoCode rc = fs.Open(path, OpenMode::kRead, &file)) {
    throw RuntimeError(rc, "help topic list " + path);
  }
  uint64_t size = 0;
  if (IoCode rc = file->Size(&size)) throw RuntimeError(rc, "help topic list " + path);
  // Rounds down to whole 16-bit numbers: 7 bytes give a list of 3.
  std::vector<uint8_t> buf(size / 2 * 2);
  size_t got = 0;
  if (IoCode rc = file->ReadAt(0, buf.data(), buf.size(), &got)) {
    throw RuntimeError(rc, "help topic list " + path);
  }
  if (got != buf.size()) throw RuntimeError(kErrReadPastEnd, "help topic list " + path);
  std::vector<int16_t> list(buf.size() / 2);
  for (size_t i = 0; i < list.size(); ++i) list[i] = GetI16(&buf[2 * i]);
  return list;
}

bool HelpTopicView::HasRelated() const {
  return std::any_of(related.begin(), related.end(), [](int16_t r) { return r != -1; });
}

int HelpTopicView::LastLine() const {
  for (int i = kHelpLineCount; i >= 1; --i) {
    if (!lines[i - 1].empty()) return i;
  }
  return 0;
}

HelpTopicView LoadHelpTopic(const HelpTopicFile& topics, QrfeEngine& engine, int slot, int t) {
  HelpTopicView view;
  // The member's own default is 0, which counts as an entry number, so the empty topic needs -1
  // set here.
  view.entries.fill(-1);
  if (t < 1 || t >= topics.Count()) return view;
  const HelpTopicRecord r = topics.Read(t);
  view.title = r.topicTitle;
  view.compact = r.compact;
  view.related = r.related;
  view.entries = r.lines;
  for (int i = 0; i < kHelpLineCount; ++i) {
    if (r.lines[i] == -1) continue;
    std::string text = engine.QrfeRead(slot, r.lines[i]);
    if (text.size() > kHelpLineWidth) text.resize(kHelpLineWidth);
    view.lines[i] = std::move(text);
  }
  return view;
}

std::string HelpTopicTitle(const HelpTopicFile& topics, int n) {
  // Unlike LoadHelpTopic this accepts record 0. An unused related place, -1, gives an empty title.
  if (n < 0 || n >= topics.Count()) return {};
  return topics.Read(n).topicTitle;
}

}  // namespace norva
