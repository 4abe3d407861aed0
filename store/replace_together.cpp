#include "store/replace_together.h"

#include <memory>
#include <optional>

#include "store/record_file.h"
#include "store/runtime_error.h"

namespace norva {
namespace {

std::string TempOf(const std::string& path) { return path + ".new"; }

// The current contents, or nothing when the file does not exist.
std::optional<std::vector<uint8_t>> OldContents(FileSystem& fs, const WholeFileWrite& w) {
  std::unique_ptr<RandomFile> f;
  IoCode c = fs.Open(w.hostPath, OpenMode::kRead, &f);
  if (c == kErrFileNotFound) return std::nullopt;
  if (c != 0) throw RuntimeError(c, "open " + w.displayName);
  uint64_t size = 0;
  if (IoCode s = f->Size(&size)) throw RuntimeError(s, "read " + w.displayName);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  size_t got = 0;
  if (IoCode r = f->ReadAt(0, bytes.data(), bytes.size(), &got); r != 0 || got != bytes.size())
    throw RuntimeError(r != 0 ? r : kErrReadPastEnd, "read " + w.displayName);
  f->Close();
  return bytes;
}

// The temporary, complete and synced. Only the create is tried twice: a
// write that failed once is not trusted to succeed.
void Stage(FileSystem& fs, const WholeFileWrite& w) {
  auto fail = [&](IoCode c, const char* op) {
    if (c != 0) throw RuntimeError(c, std::string(op) + " " + w.displayName);
  };
  std::unique_ptr<RandomFile> f;
  if (fs.Create(TempOf(w.hostPath), &f) != 0) fail(fs.Create(TempOf(w.hostPath), &f), "create");
  IoCode c = w.bytes.empty() ? 0 : f->WriteAt(0, w.bytes.data(), w.bytes.size());
  if (c == 0) c = f->Sync();
  IoCode closed = f->Close();
  fail(c, "write");
  fail(closed, "close");
}

}  // namespace

void ReplaceFilesTogether(FileSystem& fs, const std::vector<WholeFileWrite>& files) {
  for (const WholeFileWrite& w : files)
    if (w.hostPath.empty()) throw RuntimeError(kErrPathNotFound, "create " + w.displayName);

  auto removeTemps = [&](size_t from) {
    for (size_t i = from; i < files.size(); ++i) fs.Remove(TempOf(files[i].hostPath));
  };
  std::vector<std::optional<std::vector<uint8_t>>> old;
  try {
    for (const WholeFileWrite& w : files) Stage(fs, w);
    // Read last, so that nothing stands between these and the renames.
    for (const WholeFileWrite& w : files) old.push_back(OldContents(fs, w));
  } catch (const RuntimeError&) {
    removeTemps(0);
    throw;
  }

  for (size_t i = 0; i < files.size(); ++i) {
    IoCode c = fs.Rename(TempOf(files[i].hostPath), files[i].hostPath);
    if (c == 0) continue;
    removeTemps(i);
    for (size_t j = 0; j < i; ++j) {
      // Best effort: the error being reported is the rename's.
      try {
        if (old[j])
          ReplaceWholeFile(fs, files[j].hostPath, files[j].displayName, *old[j]);
        else
          fs.Remove(files[j].hostPath);
      } catch (const RuntimeError&) {
      }
    }
    throw RuntimeError(c, "rename " + files[i].displayName);
  }
}

}  // namespace norva
