// Loading and saving both creator files as the authors editor does (the
// list sorted, each file rebuilt and both replaced as one change) against a
// plain read of both files and a plain write and rename of the same bytes.
// Prints both times and their ratios.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "store/creator_names.h"
#include "store/dos_path.h"
#include "store/fs.h"
#include "store/replace_together.h"

namespace norva {
namespace {

constexpr int kPerFile = 849;  // 2 fixed entries + 2 x 849 = 1700

std::vector<uint8_t> MakeFile(uint16_t firstNumber, char initial) {
  std::vector<uint8_t> bytes(kPerFile * CreatorRecord::kSize);
  for (int i = 0; i < kPerFile; ++i) {
    CreatorRecord r;
    r.number = static_cast<uint16_t>(firstNumber + i);
    // Scrambled, so that the sort has work to do.
    r.name = std::string(1, initial) + std::to_string((i * 7919) % 100000) + ", Given";
    r.EncodeTo(bytes.data() + i * CreatorRecord::kSize);
  }
  return bytes;
}

void Put(const std::string& path, const std::vector<uint8_t>& b) {
  std::unique_ptr<RandomFile> f;
  PosixFileSystem()->Create(path, &f);
  f->WriteAt(0, b.data(), b.size());
  f->Close();
}

std::vector<uint8_t> ReadPlain(const std::string& path) {
  std::unique_ptr<RandomFile> f;
  PosixFileSystem()->Open(path, OpenMode::kRead, &f);
  uint64_t size = 0;
  f->Size(&size);
  std::vector<uint8_t> b(size);
  size_t got = 0;
  f->ReadAt(0, b.data(), b.size(), &got);
  return b;
}

// Mean nanoseconds of one call of fn over n calls.
template <typename Fn>
double MeanNs(int n, Fn fn) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) fn();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
             .count() /
         n;
}

}  // namespace
}  // namespace norva

int main() {
  using namespace norva;
  const std::string dir = "/tmp/norva_authors_bench_" + std::to_string(getpid());
  std::filesystem::create_directories(dir + "/data");
  const std::string m = dir + "/MST_AUTH.NRV", p = dir + "/data/AUTHORS.NRV";
  Put(m, MakeFile(3, 'M'));
  Put(p, MakeFile(2000, 'P'));
  DosPaths paths(*PosixFileSystem(), DriveMap{}, dir);
  DataFiles files(paths, dir + "/data");
  FileSystem& fs = *PosixFileSystem();

  CreatorNameList list(EditorCreatorSetup());
  auto load = [&] { LoadCreatorNames(files, list); };
  auto readPlain = [&] {
    std::vector<uint8_t> a = ReadPlain(m), b = ReadPlain(p);
    if (a.size() + b.size() == 1) std::abort();  // keeps the reads
  };
  auto save = [&] {
    std::vector<WholeFileWrite> writes;
    for (CreatorFile which : {CreatorFile::kPersonal, CreatorFile::kMaster})
      writes.push_back({CreatorWritePath(files, which), CreatorWriteName(files, which),
                        CreatorFileBytes(list, which)});
    ReplaceFilesTogether(fs, writes);
  };
  // The same safety as the editor's save: synced temporaries, then renames.
  auto writePlain = [&] {
    std::vector<uint8_t> a = ReadPlain(m), b = ReadPlain(p);
    for (const auto& [path, bytes] : {std::pair{p, &b}, std::pair{m, &a}}) {
      std::unique_ptr<RandomFile> f;
      fs.Create(path + ".new", &f);
      f->WriteAt(0, bytes->data(), bytes->size());
      f->Sync();
      f->Close();
    }
    fs.Rename(p + ".new", p);
    fs.Rename(m + ".new", m);
  };
  load();
  if (list.Count() != 1700) std::abort();
  const double loadNs = MeanNs(2000, load), readNs = MeanNs(2000, readPlain);
  const double saveNs = MeanNs(50, save), writeNs = MeanNs(50, writePlain);
  std::printf(
      "load of 1,700 entries (two files, sorted): %8.1f us; plain read %8.1f us; ratio %.2f\n",
      loadNs / 1e3, readNs / 1e3, loadNs / readNs);
  std::printf(
      "save of both files as one change:          %8.1f us; plain write %7.1f us; ratio %.2f\n",
      saveNs / 1e3, writeNs / 1e3, saveNs / writeNs);
  std::filesystem::remove_all(dir);
  return 0;
}
