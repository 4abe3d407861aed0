/*
 * Keeps short numbered texts in three files, where the entry file leads from a number to a
 * position in the data file. A store takes the tightest gap in the free table or else the end of
 * the data file, then claims an entry and writes the text. A delete zeroes the text and frees its
 * entry, but the space returns to the table only at a rebuild. fragmentation_ tallies this wear
 * and starts the rebuild once it passes maxLen_. A set must be opened first, and opening handles
 * the header in entry 0 under its own maxLen_ and without interleaving.
 */
#include "help/qrfe.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "store/le_fields.h"
#include "store/runtime_error.h"

namespace norva {

// "\x7F\xEC" + 50 characters + "\x7F\xEC".
const char kQrfeIdentification[] =
    "\x7F\xEC"
    "QRFE Record File - Norva Inventory Help Text Set  "
    "\x7F\xEC";
// sizeof counts the terminating zero, hence the minus one. With the maxLen character added, the
// header text has 55 characters, exactly what a maximum of 56 lets QrfeStore keep.
static_assert(sizeof(kQrfeIdentification) - 1 == kQrfeIdentificationLength);

namespace {

constexpr int kEntryRecord = 4;
constexpr int kFreeRecord = 5;
// The header is stored and read with this maximum, whatever the set's.
constexpr uint8_t kHeaderMaxLen = 56;

// Being noreturn, it lets callers go on after the check as if the call had succeeded.
[[noreturn]] void Fail(IoCode code, const std::string& what, const std::string& name) {
  throw RuntimeError(code, "QRFE " + what + " " + name);
}

// Checked access to one file of the set.
struct SetFile {
  std::unique_ptr<RandomFile> file;
  std::string name;

  uint64_t Size() const {
    uint64_t size = 0;
    if (IoCode rc = file->Size(&size)) Fail(rc, "size", name);
    return size;
  }
  // A short read is a failure too, so callers may use the whole buffer without looking at a count.
  void Read(uint64_t offset, void* buf, size_t n) const {
    size_t got = 0;
    if (IoCode rc = file->ReadAt(offset, buf, n, &got)) Fail(rc, "read", name);
    if (got != n) Fail(kErrReadPastEnd, "read", name);
  }
  void Write(uint64_t offset, const void* buf, size_t n) const {
    if (n == 0) return;
    if (IoCode rc = file->WriteAt(offset, buf, n)) Fail(rc, "write", name);
  }
  void Truncate(uint64_t size) const {
    if (IoCode rc = file->Truncate(size)) Fail(rc, "truncate", name);
  }
};

}  // namespace

// Built as a local object and moved to files_ once the three files are open, so an open that fails
// halfway drops the handles it already had.
struct QrfeEngine::Files {
  SetFile data, entry, free;
  // A set opened for reading only is read whole at opening: every later
  // read is served from here, never from the files.
  std::vector<uint8_t> dataCache, entryCache;
};

namespace {

std::vector<uint8_t> ReadWhole(const SetFile& f) {
  std::vector<uint8_t> bytes(f.Size());
  f.Read(0, bytes.data(), bytes.size());
  return bytes;
}

}  // namespace

std::string QrfeErrorText(QrfeStatus status) {
  // The literal is split after EC because a hex escape takes in every hex digit that follows, and
  // the E of "Error" is one.
  return std::string("\x7F\xEC") + "Error: -" + static_cast<char>(status);
}

bool IsQrfeErrorText(const std::string& text) {
  // The fixed part is 10 characters, 2 marker bytes and 8 of text, and the status digit makes 11.
  // The digit itself is not compared, so any last character passes.
  return text.size() == 11 && text.compare(0, 10, QrfeErrorText(QrfeStatus::kOk), 0, 10) == 0;
}

QrfeEngine::QrfeEngine(FileSystem& fs) : fs_(fs) { QrfeInit(); }

// Defined here because the header only declares Files, and unique_ptr needs the complete type to
// delete it. QrfeClose is not called, so a set still open is not trimmed.
QrfeEngine::~QrfeEngine() = default;

void QrfeEngine::QrfeInit() {
  files_.reset();
  baseName_.clear();
  dataExt_ = ".DAT";
  entryExt_ = ".NDX";
  freeExt_ = ".DST";
  dataName_.clear();
  entryName_.clear();
  freeName_.clear();
  open_ = false;
  readOnly_ = false;
  maxLen_ = 64;
  interleave_ = false;
  entryHint_ = 0;
  fragmentation_ = 0;
  for (QrfeGap& gap : table_) gap = QrfeGap{};
  currentPosition_ = -1;
}

// The first failing test decides the code: two equal extensions without a dot give -2, not -3.
// Both open methods call this before they look at the slot, so bad arguments are reported even
// while a set is open.
int16_t QrfeEngine::ValidateOpen(const std::string& dataExt, const std::string& entryExt,
                                 const std::string& freeExt, uint8_t maxLen) const {
  if (dataExt.empty() || entryExt.empty() || freeExt.empty()) return -1;
  if (dataExt == entryExt || dataExt == freeExt || entryExt == freeExt) return -2;
  for (const std::string* ext : {&dataExt, &entryExt, &freeExt}) {
    if (ext->find('.') == std::string::npos) return -3;
  }
  if (maxLen < 5) return -5;
  if (maxLen > 128) return -7;
  return 1;
}

// Extensions are cut to 4 characters, so ".INDEX" becomes ".IND" in the file name.
void QrfeEngine::SetNames(const std::string& baseName, const std::string& dataExt,
                          const std::string& entryExt, const std::string& freeExt) {
  dataExt_ = dataExt.substr(0, 4);
  entryExt_ = entryExt.substr(0, 4);
  freeExt_ = freeExt.substr(0, 4);
  // The base name is a host path here and is used whole: a directory part
  // longer than 20 characters must still reach the files.
  dataName_ = baseName + dataExt_;
  entryName_ = baseName + entryExt_;
  freeName_ = baseName + freeExt_;
}

void QrfeEngine::CreateSet() {
  auto files = std::make_unique<Files>();
  files->data.name = dataName_;
  files->entry.name = entryName_;
  files->free.name = freeName_;
  for (SetFile* f : {&files->data, &files->entry, &files->free}) {
    if (IoCode rc = fs_.Create(f->name, &f->file)) Fail(rc, "create", f->name);
  }
  // The size is also the floor below which QrfeClose does not trim. With maxLen 64 it is 192
  // bytes, which gives the rebuild one full block to offer as a gap, so the header lands at
  // position 0.
  const std::vector<uint8_t> zeros(maxLen_ + kQrfeBlockSize, 0);
  files->data.Write(0, zeros.data(), zeros.size());
  uint8_t entry[kEntryRecord];
  // Entry 0 starts out free, so the first store, which is the header, receives number 0.
  PutI32(entry, -1);
  files->entry.Write(0, entry, sizeof entry);
  // These 25 records are written from offset 0 and thus fill records 0 to 24. Record 25 appears
  // when QrfeOpen rebuilds the table, and LoadFreeTable could not read its full length before
  // that.
  std::vector<uint8_t> table(kQrfeTableSize * kFreeRecord);
  for (int i = 0; i < kQrfeTableSize; ++i) PutI32(&table[i * kFreeRecord], -1);
  files->free.Write(0, table.data(), table.size());
  files_ = std::move(files);
}

int16_t QrfeEngine::QrfeOpen(const std::string& baseName, const std::string& dataExt,
                             const std::string& entryExt, const std::string& freeExt,
                             uint8_t maxLen, bool keepFreeTable, bool interleave) {
  if (int16_t rc = ValidateOpen(dataExt, entryExt, freeExt, maxLen); rc < 0) return rc;
  if (!baseName_.empty()) return 0;

  interleave_ = false;
  open_ = true;
  readOnly_ = false;
  maxLen_ = maxLen;
  SetNames(baseName, dataExt, entryExt, freeExt);

  auto files = std::make_unique<Files>();
  files->entry.name = entryName_;
  files->free.name = freeName_;
  files->data.name = dataName_;
  bool created = false;
  for (SetFile* f : {&files->entry, &files->free, &files->data}) {
    // Any failure to open counts, not just a missing file, and one is enough to have all three
    // created.
    if (fs_.Open(f->name, OpenMode::kReadWrite, &f->file) != 0) {
      created = true;
      break;
    }
  }
  if (created) {
    // Handles opened before the failing one are let go before the same names are created.
    files.reset();
    CreateSet();
  } else {
    files_ = std::move(files);
  }
  baseName_ = baseName;

  // A new set is rebuilt whatever keepFreeTable says, because the store of the header below needs
  // a complete table with a gap in it.
  if (!keepFreeTable || created) QrfeRebuildFreeTable();
  if (created) {
    // Under a smaller maxLen the store would cut the header and lose its last character, the one
    // that records maxLen.
    maxLen_ = kHeaderMaxLen;
    QrfeStore(kQrfeSlot, std::string(kQrfeIdentification) + static_cast<char>(maxLen));
  }

  // interleave_ is still false here, so the header is read plainly whatever the caller asked for.
  // The caller's two settings take effect only after the header is dealt with.
  maxLen_ = kHeaderMaxLen;
  const std::string header = QrfeRead(kQrfeSlot, 0);
  const auto recorded = header.empty() ? 0 : static_cast<uint8_t>(header.back());
  if (maxLen < recorded) {
    CloseFiles();
    return -6;
  }
  if (maxLen > recorded) {
    // The delete leaves entryHint_ at 0, so the store that follows finds entry 0 free and the
    // header keeps its number.
    QrfeDelete(kQrfeSlot, 0);
    QrfeStore(kQrfeSlot, std::string(kQrfeIdentification) + static_cast<char>(maxLen));
  }
  interleave_ = interleave;
  maxLen_ = maxLen;
  return 1;
}

int16_t QrfeEngine::QrfeOpenReadOnly(const std::string& baseName, const std::string& dataExt,
                                     const std::string& entryExt, const std::string& freeExt,
                                     uint8_t maxLen, bool interleave) {
  if (int16_t rc = ValidateOpen(dataExt, entryExt, freeExt, maxLen); rc < 0) return rc;
  if (!baseName_.empty()) return 0;

  SetNames(baseName, dataExt, entryExt, freeExt);
  auto files = std::make_unique<Files>();
  files->entry.name = entryName_;
  files->free.name = freeName_;
  files->data.name = dataName_;
  // The free-space file is opened only to prove that it is there. Its content matters to stores
  // alone, and those are refused in this mode.
  for (SetFile* f : {&files->entry, &files->free, &files->data}) {
    if (fs_.Open(f->name, OpenMode::kRead, &f->file) != 0) return -8;
  }
  files->entryCache = ReadWhole(files->entry);
  files->dataCache = ReadWhole(files->data);
  files_ = std::move(files);
  baseName_ = baseName;
  open_ = true;
  readOnly_ = true;
  interleave_ = false;
  maxLen_ = kHeaderMaxLen;
  const std::string header = QrfeRead(kQrfeSlot, 0);
  const auto recorded = header.empty() ? 0 : static_cast<uint8_t>(header.back());
  if (maxLen < recorded) {
    CloseFiles();
    return -6;
  }
  interleave_ = interleave;
  maxLen_ = maxLen;
  return 1;
}

// Taken from the file size at each call, so an entry appended by QrfeSetEntry counts at once.
// Bytes short of a full record are ignored.
int32_t QrfeEngine::EntryCount() {
  if (!open_) return 0;
  const uint64_t size = readOnly_ ? files_->entryCache.size() : files_->entry.Size();
  return static_cast<int32_t>(size / kEntryRecord);
}

// Leaves the entry's position in currentPosition_, which QrfeDelete relies on. For kTooLong and
// kZeroByte the text is still returned beside the status, and it is QrfeRead that replaces it with
// an error text.
std::string QrfeEngine::ReadEntry(int32_t entry, QrfeStatus* status) {
  *status = QrfeStatus::kOk;
  const int32_t last = EntryCount() - 1;
  if (entry < 0 || entry > last) {
    *status = QrfeStatus::kBadEntry;
    return {};
  }
  const uint64_t at = static_cast<uint64_t>(entry) * kEntryRecord;
  uint8_t rec[kEntryRecord];
  if (readOnly_) {
    std::memcpy(rec, &files_->entryCache[at], sizeof rec);
  } else {
    files_->entry.Read(at, rec, sizeof rec);
  }
  currentPosition_ = GetI32(rec);
  if (currentPosition_ == -1) {
    *status = QrfeStatus::kFreeEntry;
    return {};
  }
  // One read of the longest possible text; the file may end sooner.
  uint8_t buf[256];
  size_t got = 0;
  // Going through uint32_t keeps a position with the top bit set from being sign-extended into a
  // huge offset. Only -1 means free.
  const uint64_t pos = static_cast<uint32_t>(currentPosition_);
  if (readOnly_) {
    const std::vector<uint8_t>& data = files_->dataCache;
    got = pos < data.size() ? std::min<size_t>(sizeof buf, data.size() - pos) : 0;
    if (got) std::memcpy(buf, &data[pos], got);
  } else if (IoCode rc = files_->data.file->ReadAt(pos, buf, sizeof buf, &got)) {
    Fail(rc, "read", dataName_);
  }
  // A text that runs past the end of the file has no status digit, so it throws.
  if (got < 1 || got < 1u + buf[0]) Fail(kErrReadPastEnd, "read", dataName_);
  const uint8_t length = buf[0];
  if (length > maxLen_ - 1) *status = QrfeStatus::kTooLong;
  std::string text(length, '\0');
  // The first half holds the characters with even index and is one longer when the length is odd.
  // "ABCDE" is stored as "ACEBD": half is 3, so index 3 comes from buf[5], the D.
  if (interleave_) {
    const int half = length / 2 + length % 2;
    for (int i = 0; i < length; ++i) {
      text[i] = static_cast<char>(i % 2 == 0 ? buf[1 + i / 2] : buf[1 + half + i / 2]);
    }
  } else {
    std::memcpy(text.data(), buf + 1, length);
  }
  // Tested last, so a text that is both too long and holds a zero byte reports kZeroByte.
  if (text.find('\0') != std::string::npos) *status = QrfeStatus::kZeroByte;
  return text;
}

std::string QrfeEngine::QrfeRead(int slot, int32_t entry) {
  if (slot != kQrfeSlot) return QrfeErrorText(QrfeStatus::kBadSlot);
  if (!open_) return QrfeErrorText(QrfeStatus::kNotOpen);
  QrfeStatus status;
  std::string text = ReadEntry(entry, &status);
  if (status != QrfeStatus::kOk) return QrfeErrorText(status);
  return text;
}

void QrfeEngine::LoadFreeTable() {
  uint8_t buf[kQrfeTableSize * kFreeRecord];
  // The offset of one record skips record 0, as QrfeWriteFreeTable does.
  files_->free.Read(kFreeRecord, buf, sizeof buf);
  for (int i = 0; i < kQrfeTableSize; ++i) {
    table_[i].position = GetI32(&buf[i * kFreeRecord]);
    table_[i].length = buf[i * kFreeRecord + 4];
  }
}

void QrfeEngine::QrfeWriteFreeTable() {
  uint8_t buf[kQrfeTableSize * kFreeRecord];
  for (int i = 0; i < kQrfeTableSize; ++i) {
    PutI32(&buf[i * kFreeRecord], table_[i].position);
    buf[i * kFreeRecord + 4] = table_[i].length;
  }
  files_->free.Write(kFreeRecord, buf, sizeof buf);
}

// Scans the data for zero bytes and notes the first run in each block, cut at the block's end,
// until 25 gaps are found. Later runs in a block stay unlisted until a rebuild finds them first.
// It also sends entryHint_ back to 0, so entries freed below the hint can be found again.
void QrfeEngine::QrfeRebuildFreeTable() {
  for (QrfeGap& gap : table_) gap = QrfeGap{};
  entryHint_ = 0;
  const uint64_t size = files_->data.Size();
  int64_t blocks = static_cast<int64_t>(size / kQrfeBlockSize);
  // The last block is left out whether it is partial or full: 300 bytes give 2 blocks to scan, 256
  // bytes give 1.
  if (size % kQrfeBlockSize == 0) --blocks;
  int found = 0;
  if (blocks > 0) {
    std::vector<uint8_t> data(static_cast<size_t>(blocks) * kQrfeBlockSize);
    files_->data.Read(0, data.data(), data.size());
    for (int64_t b = 0; b < blocks && found < kQrfeTableSize; ++b) {
      const uint8_t* block = &data[static_cast<size_t>(b) * kQrfeBlockSize];
      const uint8_t* end = block + kQrfeBlockSize;
      const uint8_t* zero = std::find(block, end, 0);
      if (zero == end) continue;
      const uint8_t* stop = std::find_if(zero, end, [](uint8_t c) { return c != 0; });
      table_[found].position = static_cast<int32_t>(b * kQrfeBlockSize + (zero - block));
      // A run is at most one block, 128 bytes, so its length fits the byte.
      table_[found].length = static_cast<uint8_t>(stop - zero);
      ++found;
    }
  }
  QrfeWriteFreeTable();
  fragmentation_ = 0;
}

// With entry -1 it picks the number itself: the first free record from entryHint_ on, or a new one
// at the end of the file. With hint 3 and 5 records it looks at 3 and 4, and takes 5 if both are
// in use. A free record below the hint is passed over.
int32_t QrfeEngine::QrfeSetEntry(int32_t entry, int32_t position) {
  const int32_t count = EntryCount();
  if (entry == -1) {
    entry = count;
    if (entryHint_ >= 0 && entryHint_ < count) {
      const size_t n = static_cast<size_t>(count - entryHint_);
      std::vector<uint8_t> recs(n * kEntryRecord);
      files_->entry.Read(static_cast<uint64_t>(entryHint_) * kEntryRecord, recs.data(),
                         recs.size());
      for (size_t i = 0; i < n; ++i) {
        if (GetI32(&recs[i * kEntryRecord]) == -1) {
          entry = entryHint_ + static_cast<int32_t>(i);
          break;
        }
      }
    }
  }
  uint8_t rec[kEntryRecord];
  PutI32(rec, position);
  files_->entry.Write(static_cast<uint64_t>(entry) * kEntryRecord, rec, sizeof rec);
  entryHint_ = entry;
  return entry;
}

// Must mirror the layout that ReadEntry undoes. The length fits its byte because QrfeStore has
// already cut the text below maxLen_.
void QrfeEngine::WriteText(int32_t position, const std::string& text, bool interleave) {
  const size_t length = text.size();
  std::vector<uint8_t> buf(length + 1);
  buf[0] = static_cast<uint8_t>(length);
  if (interleave) {
    const size_t half = length / 2 + length % 2;
    for (size_t i = 0; i < length; ++i) {
      buf[1 + (i % 2 == 0 ? i / 2 : half + i / 2)] = static_cast<uint8_t>(text[i]);
    }
  } else {
    std::memcpy(buf.data() + 1, text.data(), length);
  }
  files_->data.Write(static_cast<uint32_t>(position), buf.data(), buf.size());
}

int32_t QrfeEngine::QrfeStore(int slot, const std::string& input) {
  std::string text = input;
  // The length byte counts towards the maximum: with maxLen_ 64, a text of 70 characters is cut to
  // 63 and needs 64 bytes.
  if (text.size() >= maxLen_) text.resize(maxLen_ - 1u);
  const int length = static_cast<int>(text.size());
  const int need = length + 1;
  if (slot != kQrfeSlot) return -2;
  if (!open_ || readOnly_) return -1;

  // The table is taken from the file at each store, so it is right even after an open that kept
  // the old table without loading it.
  LoadFreeTable();
  int best = -1;
  for (int i = 0; i < kQrfeTableSize; ++i) {
    if (table_[i].position == -1 || table_[i].length < need) continue;
    // Best fit, where the later of two equal gaps wins: for a need of 30, gaps of 40, 35 and 35
    // give the last one.
    if (best < 0 || table_[i].length <= table_[best].length) best = i;
  }
  int32_t position;
  if (best >= 0) {
    QrfeGap& gap = table_[best];
    position = gap.position;
    if (gap.length > need) {
      const int rest = gap.length - need;
      // The text takes the front of the gap: 30 bytes out of 40 at position 300 leave 10 at 330.
      gap = QrfeGap{gap.position + need, static_cast<uint8_t>(rest)};
      fragmentation_ = static_cast<uint8_t>(fragmentation_ + rest);
    } else {
      gap = QrfeGap{};
    }
  } else {
    position = static_cast<int32_t>(files_->data.Size());
  }
  QrfeWriteFreeTable();
  const int32_t entry = QrfeSetEntry(-1, position);
  WriteText(position, text, interleave_);
  // Longer texts add a little wear of their own: 0 below 50 characters, 1 below 100, otherwise 2.
  fragmentation_ = static_cast<uint8_t>(fragmentation_ + length / 50);
  if (fragmentation_ > maxLen_) QrfeRebuildFreeTable();
  return entry;
}

int16_t QrfeEngine::QrfeDelete(int slot, int32_t entry) {
  if (slot != kQrfeSlot) return -2;
  if (!open_ || readOnly_) return -1;
  QrfeStatus status;
  ReadEntry(entry, &status);
  if (status == QrfeStatus::kBadEntry || status == QrfeStatus::kFreeEntry) return -3;
  // The stored length byte says how many bytes the text occupies, also for
  // a text that reads with status 3 or 4.
  uint8_t length = 0;
  files_->data.Read(static_cast<uint32_t>(currentPosition_), &length, 1);
  const std::vector<uint8_t> zeros(length + 1u, 0);
  // The length byte is zeroed along with the text, since a rebuild recognises free space by zero
  // bytes alone.
  files_->data.Write(static_cast<uint32_t>(currentPosition_), zeros.data(), zeros.size());
  fragmentation_ = static_cast<uint8_t>(fragmentation_ + length + 1);
  QrfeSetEntry(entry, -1);
  // With maxLen_ 64 and a tally of 20, deleting a text of 49 characters makes 70 and rebuilds at
  // once. Below the limit the space waits for a later rebuild.
  if (fragmentation_ > maxLen_) QrfeRebuildFreeTable();
  return 0;
}

void QrfeEngine::CloseFiles() {
  if (files_) {
    for (SetFile* f : {&files_->data, &files_->entry, &files_->free}) {
      if (f->file) {
        IoCode rc = f->file->Close();
        // A failed close matters only where something may have been written, so a read-only set
        // ignores it.
        if (rc && !readOnly_) Fail(rc, "close", f->name);
      }
    }
  }
  files_.reset();
  open_ = false;
  readOnly_ = false;
  baseName_.clear();
}

int16_t QrfeEngine::QrfeClose(int slot) {
  if (slot != kQrfeSlot) return -2;
  if (!open_) return -1;
  if (!readOnly_) {
    const uint64_t floor = maxLen_ + static_cast<uint64_t>(kQrfeBlockSize);
    const uint64_t size = files_->data.Size();
    // A single byte above the floor is not worth a trim: with maxLen_ 64 the floor is 192, and
    // trimming starts at 194 bytes.
    if (size >= floor + 2) {
      std::vector<uint8_t> tail(size - floor);
      files_->data.Read(floor, tail.data(), tail.size());
      uint64_t keep = size;
      while (keep > floor && tail[keep - floor - 1] == 0) --keep;
      if (keep != size) {
        files_->data.Truncate(keep);
        // The saved table may list gaps in the part just cut off, so it is made again from the
        // shorter file.
        QrfeRebuildFreeTable();
      }
    }
  }
  CloseFiles();
  return 0;
}

}  // namespace norva
