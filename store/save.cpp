#include "store/save.h"

#include <algorithm>
#include <cstring>

#include "store/runtime_error.h"

namespace norva {
namespace {

constexpr char kMagic[8] = {'N', 'V', 'X', 'J', 1, 0, 0, 0};
constexpr uint8_t kFileRecord = 1;
constexpr uint8_t kBytesRecord = 2;
// Original bytes go into the journal in pieces of at most this size.
constexpr uint64_t kPiece = 1 << 20;

void PutU16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU64(std::vector<uint8_t>& b, uint64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint64_t GetLe(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// FNV-1a: a torn record at the journal's end must not pass for a whole one.
uint32_t Checksum(const uint8_t* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string JoinPath(const std::string& dir, std::string_view leaf) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  out += leaf;
  return out;
}

// The journal's leaf on disk: the programs' spelling without the backslash.
std::string JournalPath(const std::string& directory) {
  return JoinPath(directory, kSaveJournalFile.substr(1));
}

IoCode ReadAllOf(RandomFile& f, uint64_t from, uint64_t to, std::vector<uint8_t>* out) {
  out->resize(static_cast<size_t>(to - from));
  size_t got = 0;
  if (IoCode c = f.ReadAt(from, out->data(), out->size(), &got)) return c;
  if (got != out->size()) return kErrReadPastEnd;
  return 0;
}

// A file opened through the journaled file system: during a save its
// changes go through the owner, which holds, journals and applies them.
class JournaledFile : public RandomFile {
 public:
  JournaledFile(std::unique_ptr<RandomFile> base, JournaledFileSystem* owner, std::string path)
      : base_(std::move(base)), owner_(owner), path_(std::move(path)) {}

  IoCode ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    if (owner_->saving()) return owner_->Read(path_, base_.get(), offset, buf, n, got);
    return base_->ReadAt(offset, buf, n, got);
  }
  IoCode WriteAt(uint64_t offset, const void* buf, size_t n) override {
    if (owner_->saving()) return owner_->Write(path_, base_.get(), offset, buf, n);
    return base_->WriteAt(offset, buf, n);
  }
  IoCode Size(uint64_t* size) override {
    if (owner_->saving()) return owner_->Size(path_, base_.get(), size);
    return base_->Size(size);
  }
  IoCode Truncate(uint64_t size) override {
    if (owner_->saving()) return owner_->Truncate(path_, base_.get(), size);
    return base_->Truncate(size);
  }
  IoCode Sync() override {
    if (owner_->saving()) return owner_->SyncFile(path_, base_.get());
    return base_->Sync();
  }
  // Advice about bytes already in the file underneath; held ones are not.
  IoCode StartWriteBack(uint64_t offset, uint64_t n) override {
    return base_->StartWriteBack(offset, n);
  }
  // A file changed by a save is synced once, when the save ends.
  IoCode Close() override { return base_->Close(); }

 private:
  std::unique_ptr<RandomFile> base_;
  JournaledFileSystem* owner_;
  std::string path_;
};

// Held writes past this many bytes are made at once.
constexpr uint64_t kHeldLimit = 32 << 20;

struct RollBackFile {
  bool existed = false;
  uint64_t length = 0;
  std::vector<std::pair<uint64_t, std::vector<uint8_t>>> pieces;
};

[[noreturn]] void RollBackFailed(IoCode c, const std::string& path) {
  throw RuntimeError(c, "roll back " + path);
}

void Must(IoCode c, const std::string& path) {
  if (c != 0) RollBackFailed(c, path);
}

void RestoreFile(FileSystem& fs, const std::string& path, const RollBackFile& r) {
  if (!r.existed) {
    if (fs.Exists(path)) Must(fs.Remove(path), path);
    return;
  }
  std::unique_ptr<RandomFile> f;
  IoCode c = fs.Open(path, OpenMode::kReadWrite, &f);
  if (c == kErrFileNotFound) c = fs.Create(path, &f);
  Must(c, path);
  for (const auto& [offset, bytes] : r.pieces)
    Must(f->WriteAt(offset, bytes.data(), bytes.size()), path);
  Must(f->Truncate(r.length), path);
  Must(f->Sync(), path);
  Must(f->Close(), path);
}

}  // namespace

JournaledFileSystem::JournaledFileSystem(FileSystem& base) : base_(&base) {}

JournaledFileSystem::~JournaledFileSystem() {
  if (depth_ > 0) Abandon();
}

std::string JournaledFileSystem::StoredName(const std::string& path) const {
  // Files of the data directory by leaf, so that a moved directory still
  // rolls back into itself.
  if (ParentOf(path) == directory_) return path.substr(path.find_last_of('/') + 1);
  return path;
}

void JournaledFileSystem::Begin(const std::string& directory) {
  std::lock_guard locked(lock_);
  if (depth_++ > 0) return;
  sigset_t hold;
  sigemptyset(&hold);
  sigaddset(&hold, SIGTERM);
  sigaddset(&hold, SIGHUP);
  sigaddset(&hold, SIGINT);
  pthread_sigmask(SIG_BLOCK, &hold, &heldSignals_);
  directory_ = directory;
  journalPath_ = JournalPath(directory);
  broken_ = false;
  journalSize_ = 0;
  pending_.clear();
  files_.clear();
  directories_.clear();
  // A journal left by a save of this process that could not roll back, or
  // by a program that never recovered the directory: undo it before a new
  // one takes its name.
  if (base_->Exists(journalPath_)) {
    try {
      RollBackSaveJournal(*base_, directory);
    } catch (...) {
      EndSave();
      throw;
    }
  }
}

void JournaledFileSystem::Append(uint8_t kind, const std::vector<uint8_t>& payload) {
  size_t at = pending_.size();
  pending_.push_back(kind);
  PutU32(pending_, static_cast<uint32_t>(payload.size()));
  pending_.insert(pending_.end(), payload.begin(), payload.end());
  PutU32(pending_, Checksum(pending_.data() + at, pending_.size() - at));
}

IoCode JournaledFileSystem::Harden() {
  if (pending_.empty()) return 0;
  if (!journal_) {
    // The header and the first records in one write and one sync.
    pending_.insert(pending_.begin(), kMagic, kMagic + sizeof kMagic);
    IoCode c = base_->Create(journalPath_, &journal_);
    if (c == 0) c = journal_->WriteAt(0, pending_.data(), pending_.size());
    bool syncFailed = false;
    if (c == 0) {
      c = journal_->Sync();
      // The journal's own name must be durable before any change relies on it.
      if (c == 0) c = base_->SyncDirectory(directory_);
      syncFailed = c != 0;
    }
    if (c != 0) {
      // Nothing was changed yet; a later attempt starts the journal afresh,
      // unless a sync failed, which is never retried.
      if (journal_) journal_->Close();
      journal_.reset();
      base_->Remove(journalPath_);
      pending_.erase(pending_.begin(), pending_.begin() + sizeof kMagic);
      if (syncFailed) broken_ = true;
      return c;
    }
    journalSize_ = pending_.size();
    pending_.clear();
    return 0;
  }
  // A failed write leaves the end where it was, so that the next attempt
  // writes the same records over a torn tail. A failed sync leaves the
  // journal's state unknown: nothing more may change.
  if (IoCode c = journal_->WriteAt(journalSize_, pending_.data(), pending_.size())) return c;
  if (IoCode c = journal_->Sync()) {
    broken_ = true;
    return c;
  }
  journalSize_ += pending_.size();
  pending_.clear();
  return 0;
}

JournaledFileSystem::FileState* JournaledFileSystem::Note(const std::string& path, RandomFile* open,
                                                          IoCode* code) {
  *code = 0;
  auto it = files_.find(path);
  if (it != files_.end()) return &it->second;
  FileState st;
  std::unique_ptr<RandomFile> own;
  if (open == nullptr) {
    IoCode c = base_->Open(path, OpenMode::kRead, &own);
    if (c != 0 && c != kErrFileNotFound) {
      *code = c;
      return nullptr;
    }
    open = own.get();
  }
  if (open != nullptr) {
    st.existed = true;
    if (IoCode c = open->Size(&st.length)) {
      *code = c;
      return nullptr;
    }
  }
  std::vector<uint8_t> payload;
  payload.push_back(st.existed ? 1 : 0);
  PutU64(payload, st.length);
  std::string name = StoredName(path);
  payload.insert(payload.end(), name.begin(), name.end());
  Append(kFileRecord, payload);
  return &files_.emplace(path, std::move(st)).first->second;
}

bool JournaledFileSystem::Unsaved(const FileState& st, uint64_t from, uint64_t to) const {
  to = std::min(to, st.length);
  if (from >= to) return false;
  // Neighbouring ranges merge, so one range covers all that is saved here.
  auto it = st.saved.upper_bound(from);
  return it == st.saved.begin() || std::prev(it)->second < to;
}

IoCode JournaledFileSystem::SaveRange(FileState& st, const std::string& path, RandomFile* open,
                                      uint64_t from, uint64_t to) {
  to = std::min(to, st.length);
  // The parts of [from, to) not saved yet.
  std::vector<std::pair<uint64_t, uint64_t>> gaps;
  uint64_t at = from;
  auto it = st.saved.upper_bound(from);
  if (it != st.saved.begin()) at = std::max(at, std::prev(it)->second);
  while (at < to) {
    uint64_t end = it == st.saved.end() ? to : std::min(to, it->first);
    if (end > at) gaps.emplace_back(at, end);
    if (it == st.saved.end()) break;
    at = std::max(at, it->second);
    ++it;
  }
  std::unique_ptr<RandomFile> own;
  std::vector<uint8_t> payload;
  const std::string name = StoredName(path);
  for (auto [s, e] : gaps) {
    for (uint64_t p = s; p < e; p += kPiece) {
      uint64_t q = std::min(e, p + kPiece);
      if (open == nullptr) {
        if (IoCode c = base_->Open(path, OpenMode::kRead, &own)) return c;
        open = own.get();
      }
      // The original bytes are read straight into the record.
      payload.clear();
      PutU64(payload, p);
      PutU16(payload, static_cast<uint16_t>(name.size()));
      payload.insert(payload.end(), name.begin(), name.end());
      size_t head = payload.size();
      payload.resize(head + static_cast<size_t>(q - p));
      size_t got = 0;
      if (IoCode c = open->ReadAt(p, payload.data() + head, payload.size() - head, &got)) return c;
      if (got != payload.size() - head) return kErrReadPastEnd;
      Append(kBytesRecord, payload);
    }
    // Neighbours merge, so that a sweep keeps one range per file.
    auto next = st.saved.find(e);
    if (next != st.saved.end()) {
      e = next->second;
      st.saved.erase(next);
    }
    auto before = st.saved.lower_bound(s);
    if (before != st.saved.begin() && std::prev(before)->second == s) {
      std::prev(before)->second = e;
    } else {
      st.saved[s] = e;
    }
  }
  return 0;
}

IoCode JournaledFileSystem::ProtectWhole(const std::string& path) {
  if (broken_) return kErrWriteFailed;
  directories_.insert(ParentOf(path));
  IoCode code = 0;
  FileState* st = Note(path, nullptr, &code);
  if (st == nullptr) return code;
  return SaveRange(*st, path, nullptr, 0, st->length);
}

void JournaledFileSystem::Hold(FileState& st, uint64_t offset, const uint8_t* bytes, size_t n) {
  const uint64_t s = offset;
  const uint64_t e = offset + n;
  st.heldEnd = std::max(st.heldEnd, e);
  // The first run that overlaps or touches [s, e], and the one behind the last such.
  auto first = st.held.upper_bound(s);
  if (first != st.held.begin() && std::prev(first)->first + std::prev(first)->second.size() >= s)
    --first;
  auto stop = first;
  uint64_t ns = s, ne = e;
  while (stop != st.held.end() && stop->first <= e) {
    ns = std::min(ns, stop->first);
    ne = std::max(ne, stop->first + stop->second.size());
    ++stop;
  }
  if (first == stop) {
    st.held.emplace(s, std::vector<uint8_t>(bytes, bytes + n));
    heldBytes_ += n;
    return;
  }
  if (std::next(first) == stop && first->first == ns) {
    // Within or at the end of one run: a sweep's writes grow one buffer.
    std::vector<uint8_t>& run = first->second;
    if (run.size() < ne - ns) {
      heldBytes_ += ne - ns - run.size();
      run.resize(static_cast<size_t>(ne - ns));
    }
    std::memcpy(run.data() + (s - ns), bytes, n);
    return;
  }
  std::vector<uint8_t> merged(static_cast<size_t>(ne - ns));
  for (auto r = first; r != stop; ++r) {
    std::memcpy(merged.data() + (r->first - ns), r->second.data(), r->second.size());
    heldBytes_ -= r->second.size();
  }
  std::memcpy(merged.data() + (s - ns), bytes, n);
  heldBytes_ += merged.size();
  st.held.erase(first, stop);
  st.held.emplace(ns, std::move(merged));
}

IoCode JournaledFileSystem::Write(const std::string& path, RandomFile* open, uint64_t offset,
                                  const void* buf, size_t n) {
  std::unique_lock locked(lock_);
  if (broken_) return kErrWriteFailed;
  IoCode code = 0;
  FileState* st = Note(path, open, &code);
  if (st == nullptr) return code;
  st->needsSync = true;
  // Only what needs nothing more in the journal goes straight to the file,
  // and without the lock: files written from several threads are written
  // at once. Nothing another thread does to the save (it writes its own
  // files) changes what this write needs.
  if (n == 0 || (pending_.empty() && st->held.empty() && !Unsaved(*st, offset, offset + n))) {
    locked.unlock();
    return open->WriteAt(offset, buf, n);
  }
  Hold(*st, offset, static_cast<const uint8_t*>(buf), n);
  return heldBytes_ >= kHeldLimit ? Settle() : 0;
}

IoCode JournaledFileSystem::Read(const std::string& path, RandomFile* open, uint64_t offset,
                                 void* buf, size_t n, size_t* got) {
  std::unique_lock locked(lock_);
  auto f = files_.find(path);
  if (f == files_.end() || f->second.held.empty()) {
    locked.unlock();
    return open->ReadAt(offset, buf, n, got);
  }
  // Under the lock, so that no settle makes the held writes between the
  // read underneath and the laying over.
  if (IoCode c = open->ReadAt(offset, buf, n, got)) return c;
  const FileState& st = f->second;
  auto* out = static_cast<uint8_t*>(buf);
  // A short read ended at the file's end underneath; held writes may reach
  // further (a gap between reads as zeros, as it will on disk).
  size_t have = *got;
  if (have < n && st.heldEnd > offset + have) {
    size_t upTo = static_cast<size_t>(std::min<uint64_t>(n, st.heldEnd - offset));
    std::memset(out + have, 0, upTo - have);
    have = upTo;
  }
  const uint64_t end = offset + have;
  auto it = st.held.upper_bound(offset);
  if (it != st.held.begin()) --it;
  for (; it != st.held.end() && it->first < end; ++it) {
    uint64_t s = std::max(offset, it->first);
    uint64_t e = std::min(end, it->first + it->second.size());
    if (s < e)
      std::memcpy(out + (s - offset), it->second.data() + (s - it->first),
                  static_cast<size_t>(e - s));
  }
  *got = have;
  return 0;
}

IoCode JournaledFileSystem::Size(const std::string& path, RandomFile* open, uint64_t* size) {
  std::lock_guard locked(lock_);
  IoCode c = open->Size(size);
  auto f = files_.find(path);
  if (c == 0 && f != files_.end()) *size = std::max(*size, f->second.heldEnd);
  return c;
}

IoCode JournaledFileSystem::Settle(std::string* failed) {
  if (broken_) return kErrWriteFailed;
  struct Target {
    const std::string* path;
    FileState* st;
    std::unique_ptr<RandomFile> file;
  };
  std::vector<Target> targets;
  for (auto& [path, st] : files_) {
    if (st.held.empty()) continue;
    Target t{&path, &st, nullptr};
    IoCode c = base_->Open(path, OpenMode::kReadWrite, &t.file);
    for (auto it = st.held.begin(); c == 0 && it != st.held.end(); ++it)
      c = SaveRange(st, path, t.file.get(), it->first, it->first + it->second.size());
    if (c != 0) {
      if (failed) *failed = path;
      return c;
    }
    targets.push_back(std::move(t));
  }
  if (IoCode c = Harden()) {
    if (failed) *failed = journalPath_;
    return c;
  }
  // Everything held is in the journal now; a failure from here on leaves
  // the files for the roll-back.
  for (Target& t : targets) {
    IoCode c = 0;
    for (auto it = t.st->held.begin(); c == 0 && it != t.st->held.end(); ++it)
      c = t.file->WriteAt(it->first, it->second.data(), it->second.size());
    IoCode closed = t.file->Close();
    if (c == 0) c = closed;
    if (c != 0) {
      broken_ = true;
      if (failed) *failed = *t.path;
      return c;
    }
    t.st->held.clear();
    t.st->heldEnd = 0;
  }
  heldBytes_ = 0;
  return 0;
}

IoCode JournaledFileSystem::Truncate(const std::string& path, RandomFile* open, uint64_t size) {
  std::lock_guard locked(lock_);
  if (broken_) return kErrWriteFailed;
  IoCode code = 0;
  FileState* st = Note(path, open, &code);
  if (st == nullptr) return code;
  uint64_t now = 0;
  if (IoCode c = open->Size(&now)) return c;
  now = std::max(now, st->heldEnd);
  if (IoCode c = SaveRange(*st, path, open, size, std::max(size, now))) return c;
  if (IoCode c = Settle()) return c;
  st->needsSync = true;
  return open->Truncate(size);
}

IoCode JournaledFileSystem::SyncFile(const std::string& path, RandomFile* open) {
  std::lock_guard locked(lock_);
  auto f = files_.find(path);
  if (f != files_.end() && !f->second.held.empty()) {
    if (IoCode c = Settle()) return c;
  }
  IoCode c = open->Sync();
  if (c == 0 && f != files_.end()) f->second.needsSync = false;
  return c;
}

IoCode JournaledFileSystem::SyncNow(const std::string& path) {
  auto f = files_.find(path);
  if (f == files_.end() || !f->second.needsSync) return 0;
  std::unique_ptr<RandomFile> file;
  IoCode c = base_->Open(path, OpenMode::kRead, &file);
  if (c == 0) c = file->Sync();
  if (c == 0) c = file->Close();
  if (c == 0) f->second.needsSync = false;
  return c;
}

IoCode JournaledFileSystem::Expect(const std::vector<std::string>& paths) {
  std::lock_guard locked(lock_);
  if (!saving()) return 0;
  if (broken_) return kErrWriteFailed;
  for (const std::string& path : paths) {
    IoCode code = 0;
    if (Note(path, nullptr, &code) == nullptr) return code;
  }
  return Settle();
}

IoCode JournaledFileSystem::WillReplace(const std::string& path) {
  std::lock_guard locked(lock_);
  return saving() ? ProtectWhole(path) : 0;
}

IoCode JournaledFileSystem::Open(const std::string& path, OpenMode mode,
                                 std::unique_ptr<RandomFile>* file) {
  std::unique_ptr<RandomFile> f;
  IoCode c = base_->Open(path, mode, &f);
  if (c == 0) *file = std::make_unique<JournaledFile>(std::move(f), this, path);
  return c;
}

IoCode JournaledFileSystem::Create(const std::string& path, std::unique_ptr<RandomFile>* file) {
  std::lock_guard locked(lock_);
  if (saving()) {
    if (IoCode c = ProtectWhole(path)) return c;
    if (IoCode c = Settle()) return c;
  }
  std::unique_ptr<RandomFile> f;
  IoCode c = base_->Create(path, &f);
  if (c != 0) return c;
  *file = std::make_unique<JournaledFile>(std::move(f), this, path);
  if (saving()) files_[path].needsSync = true;
  return 0;
}

IoCode JournaledFileSystem::Recreate(const std::string& path, std::unique_ptr<RandomFile>* file,
                                     std::unique_ptr<RandomFile>* old) {
  {
    std::lock_guard locked(lock_);
    if (!saving()) {
      std::unique_ptr<RandomFile> f;
      IoCode c = base_->Recreate(path, &f, old);
      if (c == 0) *file = std::make_unique<JournaledFile>(std::move(f), this, path);
      return c;
    }
  }
  // A save keeps the old contents in its journal; the file is emptied in it.
  return Create(path, file);
}

IoCode JournaledFileSystem::Rename(const std::string& from, const std::string& to) {
  std::lock_guard locked(lock_);
  if (saving()) {
    if (IoCode c = ProtectWhole(from)) return c;
    if (IoCode c = ProtectWhole(to)) return c;
    if (IoCode c = Settle()) return c;
    // What was written under the old name is durable before it moves.
    if (IoCode c = SyncNow(from)) {
      broken_ = true;
      return c;
    }
  }
  return base_->Rename(from, to);
}

IoCode JournaledFileSystem::Remove(const std::string& path) {
  std::lock_guard locked(lock_);
  if (saving()) {
    if (IoCode c = ProtectWhole(path)) return c;
    if (IoCode c = Settle()) return c;
  }
  return base_->Remove(path);
}

void JournaledFileSystem::EndSave() noexcept {
  if (journal_) journal_->Close();
  journal_.reset();
  pending_.clear();
  files_.clear();
  directories_.clear();
  heldBytes_ = 0;
  depth_ = 0;
  pthread_sigmask(SIG_SETMASK, &heldSignals_, nullptr);
}

void JournaledFileSystem::Commit() {
  std::lock_guard locked(lock_);
  if (depth_ == 0) return;
  if (--depth_ > 0) return;
  depth_ = 1;  // still saving until the journal is gone
  auto fail = [&](IoCode c, const std::string& what) {
    broken_ = true;
    throw RuntimeError(c, what);
  };
  if (broken_) fail(kErrWriteFailed, "write " + journalPath_);
  if (enabled_) {
    std::string failed;
    if (IoCode c = Settle(&failed)) fail(c, "write " + failed);
  }
  if (journal_ && enabled_) {
    for (auto& [path, st] : files_) {
      if (!st.needsSync) continue;
      std::unique_ptr<RandomFile> f;
      IoCode c = base_->Open(path, OpenMode::kRead, &f);
      if (c == kErrFileNotFound) continue;  // removed, or renamed away after its sync
      if (c == 0) c = f->Sync();
      if (c != 0) fail(c, "sync " + path);
      f->Close();
      st.needsSync = false;
    }
    for (const std::string& d : directories_)
      if (IoCode c = base_->SyncDirectory(d)) fail(c, "sync " + d);
    journal_->Close();
    journal_.reset();
    if (IoCode c = base_->Remove(journalPath_)) fail(c, "remove " + journalPath_);
    if (IoCode c = base_->SyncDirectory(directory_)) fail(c, "sync " + directory_);
  }
  EndSave();
}

void JournaledFileSystem::Abandon() noexcept {
  std::lock_guard locked(lock_);
  if (depth_ == 0) return;
  if (--depth_ > 0) return;
  // Held writes never reached the files; what did is in the journal.
  if (journal_) {
    journal_->Close();
    journal_.reset();
    try {
      RollBackSaveJournal(*base_, directory_);
    } catch (...) {
      // The journal stays; the next start-up rolls it back.
    }
  }
  EndSave();
}

Save::Save(const DataFiles& files) : fs_(&files.paths().journaled()) {
  std::string journal = files.HostPath(kSaveJournalFile);
  fs_->Begin(ParentOf(journal));
}

Save::~Save() {
  if (!ended_) fs_->Abandon();
}

void Save::Commit() {
  // A failed commit is still this save's to roll back.
  fs_->Commit();
  ended_ = true;
}

bool SaveJournalPresent(FileSystem& fs, const std::string& directory) {
  return fs.Exists(JournalPath(directory));
}

std::string RollBackSaveJournal(FileSystem& fs, const std::string& directory) {
  const std::string path = JournalPath(directory);
  std::unique_ptr<RandomFile> f;
  IoCode c = fs.Open(path, OpenMode::kRead, &f);
  if (c == kErrFileNotFound) return "";
  Must(c, path);
  uint64_t size = 0;
  Must(f->Size(&size), path);
  std::vector<uint8_t> j;
  Must(ReadAllOf(*f, 0, size, &j), path);
  f->Close();

  // Records up to the first torn one: a change is made only after its
  // record is synced, so nothing behind a torn record was changed.
  std::map<std::string, RollBackFile> files;
  std::vector<std::string> order;
  size_t at = sizeof kMagic;
  bool valid = j.size() >= sizeof kMagic && std::memcmp(j.data(), kMagic, sizeof kMagic) == 0;
  while (valid && at + 9 <= j.size()) {
    uint8_t kind = j[at];
    uint64_t len = GetLe(&j[at + 1], 4);
    if (at + 5 + len + 4 > j.size()) break;
    const uint8_t* p = &j[at + 5];
    if (GetLe(p + len, 4) != Checksum(&j[at], static_cast<size_t>(5 + len))) break;
    auto full = [&](std::string name) {
      return name.find('/') == std::string::npos ? JoinPath(directory, name) : name;
    };
    if (kind == kFileRecord && len >= 9) {
      std::string name = full(std::string(reinterpret_cast<const char*>(p + 9), len - 9));
      if (!files.count(name)) order.push_back(name);
      RollBackFile& r = files[name];
      r.existed = p[0] != 0;
      r.length = GetLe(p + 1, 8);
    } else if (kind == kBytesRecord && len >= 10) {
      uint64_t offset = GetLe(p, 8);
      uint64_t nameLen = GetLe(p + 8, 2);
      if (10 + nameLen > len) break;
      std::string name = full(std::string(reinterpret_cast<const char*>(p + 10), nameLen));
      if (!files.count(name)) break;  // bytes always follow their file's record
      files[name].pieces.emplace_back(offset, std::vector<uint8_t>(p + 10 + nameLen, p + len));
    } else {
      break;
    }
    at += static_cast<size_t>(5 + len + 4);
  }

  std::set<std::string> dirs{directory};
  for (const std::string& name : order) {
    RestoreFile(fs, name, files[name]);
    dirs.insert(ParentOf(name));
  }
  for (const std::string& d : dirs) Must(fs.SyncDirectory(d), d);
  Must(fs.Remove(path), path);
  Must(fs.SyncDirectory(directory), directory);
  if (order.empty()) return "";
  return "Unfinished save rolled back (" + std::to_string(order.size()) +
         (order.size() == 1 ? " file restored)" : " files restored)");
}

}  // namespace norva
