// Whole-collection work on a generated inventory (20,000 titles x 50 entries
// unless NORVA_BENCH_TITLES / NORVA_BENCH_ENTRIES say otherwise), each beside
// the plain I/O it cannot avoid, measured in the same run: the counter
// "ratio" is the operation's best time over the best time of that plain I/O
// (reading the files it reads with large reads, plus writing its output's
// bytes the same way). The chain writes also print "sweep_ms", the best time
// of the sweeps over both MAIN files their slot search needs (each record's
// owner looked at), and "ratio_sweep". NORVA_BENCH_DIR chooses where the
// inventory lies.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/store/inventory_gen.h"
#include "dbprog/add_issues.h"
#include "dbprog/report_lines.h"
#include "dbprog/report_output.h"
#include "dbprog/report_source.h"
#include "store/dos_path.h"
#include "store/issue_list.h"
#include "store/record_file.h"
#include "tools/nvx_check/check.h"

namespace norva {
namespace {

const std::vector<std::string> kDataFiles = {"title1.nrv", "title2.nrv", "title3.nrv", "main_1.nrv",
                                             "main_2.nrv"};
const std::vector<std::string> kMainFiles = {"main_1.nrv", "main_2.nrv"};
constexpr uint16_t kCreator = 1000;  // credited by the generator's full entries

uint32_t EnvNumber(const char* name, uint32_t fallback) {
  const char* v = std::getenv(name);
  return v ? static_cast<uint32_t>(std::strtoul(v, nullptr, 10)) : fallback;
}

// The same files with every file and directory sync left out, so that a
// save's CPU and I/O cost shows apart from what its syncs cost; the syncs
// skipped are counted.
class NoSyncFileSystem : public ForwardingFileSystem {
 public:
  explicit NoSyncFileSystem(FileSystem& base) : ForwardingFileSystem(base) {}
  uint64_t syncs = 0;
  IoCode Open(const std::string& path, OpenMode mode, std::unique_ptr<RandomFile>* file) override {
    IoCode c = base_.Open(path, mode, file);
    if (c == 0) *file = std::make_unique<File>(std::move(*file), syncs);
    return c;
  }
  IoCode Create(const std::string& path, std::unique_ptr<RandomFile>* file) override {
    IoCode c = base_.Create(path, file);
    if (c == 0) *file = std::make_unique<File>(std::move(*file), syncs);
    return c;
  }
  IoCode SyncDirectory(const std::string&) override {
    ++syncs;
    return 0;
  }

 private:
  class File : public ForwardingFile {
   public:
    File(std::unique_ptr<RandomFile> base, uint64_t& syncs)
        : ForwardingFile(std::move(base)), syncs_(syncs) {}
    IoCode Sync() override {
      ++syncs_;
      return 0;
    }
    // Nothing started on the disk either.
    IoCode StartWriteBack(uint64_t, uint64_t) override { return 0; }

   private:
    uint64_t& syncs_;
  };
};

struct Collection {
  std::string dir;
  std::unique_ptr<DosPaths> paths;
  std::unique_ptr<DataFiles> files;
  std::unique_ptr<NoSyncFileSystem> noSyncFs;
  std::unique_ptr<DosPaths> noSyncPaths;
  std::unique_ptr<DataFiles> noSyncFiles;  // the same directory, syncs left out
  InventoryShape shape;
  Inventory inv;  // the directory as the program holds it
};

Collection& TheCollection() {
  static Collection* c = [] {
    auto* s = new Collection;
    const char* env = std::getenv("NORVA_BENCH_DIR");
    s->dir = env ? env : "/tmp/norva_collection_bench_" + std::to_string(getpid());
    s->shape.titles = EnvNumber("NORVA_BENCH_TITLES", s->shape.titles);
    s->shape.entriesPerTitle = EnvNumber("NORVA_BENCH_ENTRIES", s->shape.entriesPerTitle);
    std::filesystem::create_directories(s->dir);
    GenerateInventory(*PosixFileSystem(), s->dir, s->shape);
    s->paths = std::make_unique<DosPaths>(*PosixFileSystem(), DriveMap{}, "/");
    s->files = std::make_unique<DataFiles>(*s->paths, s->dir);
    LoadDirectory(*s->files, s->inv);
    s->noSyncFs = std::make_unique<NoSyncFileSystem>(*PosixFileSystem());
    s->noSyncPaths = std::make_unique<DosPaths>(*s->noSyncFs, DriveMap{}, "/");
    s->noSyncFiles = std::make_unique<DataFiles>(*s->noSyncPaths, s->dir);
    if (!env) std::atexit([] { std::filesystem::remove_all(TheCollection().dir); });
    return s;
  }();
  return *c;
}

double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Best(int runs, const std::function<void()>& work) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(work));
  return best;
}

uint64_t SizeOf(const std::string& path) {
  std::error_code ec;
  auto n = std::filesystem::file_size(path, ec);
  return ec ? 0 : n;
}

// The floor: the files read whole with 1 MB reads.
void PlainRead(const Collection& c, const std::vector<std::string>& leaves) {
  static std::vector<char> buf(1 << 20);
  for (const std::string& leaf : leaves) {
    std::unique_ptr<RandomFile> f;
    PosixFileSystem()->Open(c.dir + "/" + leaf, OpenMode::kRead, &f);
    uint64_t at = 0;
    size_t got = 0;
    do {
      f->ReadAt(at, buf.data(), buf.size(), &got);
      at += got;
    } while (got == buf.size());
    benchmark::DoNotOptimize(buf.data());
  }
}

// The floor of the slot search and left-over sweep a chain write must make:
// both MAIN files read with 1 MB reads and every record's owner looked at.
void PlainSweep(const Collection& c, uint16_t t) {
  static std::vector<uint8_t> buf(1 << 20);
  uint64_t free = 0;
  for (size_t k = 0; k < kMainFiles.size(); ++k) {
    const size_t size = k == 0 ? IssueShortRecord::kSize : IssueFullRecord::kSize;
    const size_t chunk = buf.size() / size * size;
    std::unique_ptr<RandomFile> f;
    PosixFileSystem()->Open(c.dir + "/" + kMainFiles[k], OpenMode::kRead, &f);
    uint64_t at = 0;
    size_t got = 0;
    do {
      f->ReadAt(at, buf.data(), chunk, &got);
      at += got;
      for (size_t i = 0; i + size <= got; i += size) {
        const uint16_t owner = static_cast<uint16_t>(buf[i] | buf[i + 1] << 8);
        free += owner == 0 || owner == t;
      }
    } while (got == chunk);
  }
  benchmark::DoNotOptimize(free);
}

// Beside Measure's figures: the op over `sweeps` plain sweeps.
void MeasureSweep(benchmark::State& state, const Collection& c, uint16_t t, int sweeps) {
  double base = Best(5, [&] {
    for (int i = 0; i < sweeps; ++i) PlainSweep(c, t);
  });
  state.counters["sweep_ms"] = base * 1e3;
  state.counters["ratio_sweep"] = state.counters["op_ms"] / (base * 1e3);
}

// And for output: `bytes` written to a file with 1 MB writes, the last run's
// file emptied in place (as the check tool's output is) or, with `fresh`,
// removed first (as a report removes the file it replaces). The two differ:
// ext4 writes a file emptied in place out to the disk at its close.
void PlainWrite(const Collection& c, uint64_t bytes, bool fresh) {
  static std::vector<char> buf(1 << 20, 'x');
  const std::string path = c.dir + "/plain.out";
  if (fresh && PosixFileSystem()->Exists(path)) PosixFileSystem()->Remove(path);
  std::unique_ptr<RandomFile> f;
  PosixFileSystem()->Create(path, &f);
  for (uint64_t at = 0; at < bytes; at += buf.size())
    f->WriteAt(at, buf.data(), static_cast<size_t>(std::min<uint64_t>(buf.size(), bytes - at)));
  f->Close();
}

// Runs `op` under manual timing and reports its best time against the
// best of the plain I/O, taken right after in the same process.
void Measure(benchmark::State& state, const std::function<void()>& op,
             const std::function<void()>& plain, const std::function<void()>& before = {}) {
  double best = 1e30;
  for (auto _ : state) {
    if (before) before();
    double s = Seconds(op);
    best = std::min(best, s);
    state.SetIterationTime(s);
  }
  double base = Best(5, plain);
  state.counters["op_ms"] = best * 1e3;
  state.counters["plain_ms"] = base * 1e3;
  state.counters["ratio"] = best / base;
}

// The check without entries into the last run's output emptied, as a
// shell's `>` leaves it; or, with `newFile`, into a new file: the previous
// output is removed before the clock starts, so the figure leaves out the
// file system's emptying of it (2-5 ms for its 2.2 MB on ext4 here), which is
// the caller's opening of the file, not the check's work.
void CheckQuiet(benchmark::State& state, bool newFile) {
  Collection& c = TheCollection();
  const std::string out = c.dir + "/check.out";
  std::function<void()> before;
  if (newFile) before = [&] { std::filesystem::remove(out); };
  Measure(
      state,
      [&] {
        std::ofstream o(out, std::ios::binary);
        CheckDataDirectory(*c.files, o, CheckOptions{false});
      },
      [&] { PlainRead(c, kDataFiles); }, before);
}

void BM_CheckQuiet(benchmark::State& state) { CheckQuiet(state, false); }
void BM_CheckQuietToNewFile(benchmark::State& state) { CheckQuiet(state, true); }

// The listing into the last run's file emptied, as a shell's `>` leaves the
// tool's output, beside a plain write into its own file emptied; or, with
// `newFile`, both into new files: emptying 115 MB (80-100 ms on ext4 here)
// is the file system's work for the caller, before the tool starts.
void CheckListing(benchmark::State& state, bool newFile) {
  Collection& c = TheCollection();
  const std::string out = c.dir + "/check.out";
  auto op = [&] {
    std::ofstream o(out, std::ios::binary);
    CheckDataDirectory(*c.files, o, CheckOptions{true});
  };
  op();
  const uint64_t bytes = SizeOf(out);
  std::function<void()> before;
  if (newFile) before = [&] { std::filesystem::remove(out); };
  Measure(
      state, op,
      [&] {
        PlainRead(c, kDataFiles);
        PlainWrite(c, bytes, newFile);
      },
      before);
  state.counters["out_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_CheckListing(benchmark::State& state) { CheckListing(state, false); }
void BM_CheckListingToNewFile(benchmark::State& state) { CheckListing(state, true); }

using Report = std::function<void(ReportSource&, ReportOut&)>;

void ReportToFile(benchmark::State& state, const Report& report) {
  Collection& c = TheCollection();
  const std::string out = c.dir + "/report.txt";
  auto op = [&] {
    StoreReportSource source(*c.files, c.inv.directory, false);
    ReportFileWriter writer(*PosixFileSystem(), out, out);
    report(source, writer);
    writer.Close();
  };
  op();
  const uint64_t bytes = SizeOf(out);
  Measure(state, op, [&] {
    PlainRead(c, kDataFiles);
    PlainWrite(c, bytes, true);
  });
  state.counters["out_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_InventoryReport(benchmark::State& state) {
  ReportToFile(state,
               [](ReportSource& s, ReportOut& o) { InventoryReport(s, o, ReportLayout::kWhole); });
}
void BM_MissingIssuesReport(benchmark::State& state) {
  ReportToFile(state, [](ReportSource& s, ReportOut& o) { MissingIssuesReport(s, o); });
}
void BM_CreatorReport(benchmark::State& state) {
  ReportToFile(state, [](ReportSource& s, ReportOut& o) { CreatorReport(s, kCreator, "X", o); });
}

// One title loaded and written back unchanged, so the files stay the same;
// with syncs or without them (the counter "syncs" says how many a run
// leaves out).
void LoadAndWriteTitle(benchmark::State& state, bool sync) {
  Collection& c = TheCollection();
  const DataFiles& files = sync ? *c.files : *c.noSyncFiles;
  const auto t = static_cast<uint16_t>(std::max<uint32_t>(1, c.shape.titles / 2));
  const uint64_t syncsBefore = c.noSyncFs->syncs;
  Measure(
      state,
      [&] {
        c.inv.current = CurrentTitle{};
        c.inv.current.number = t;
        LoadTitleIssues(files, c.inv);
        WriteTitleIssues(files, c.inv);
      },
      [&] { PlainRead(c, kMainFiles); });
  MeasureSweep(state, c, t, 1);
  if (!sync)
    state.counters["syncs"] = static_cast<double>(c.noSyncFs->syncs - syncsBefore) /
                              static_cast<double>(state.iterations());
}
void BM_LoadAndWriteTitle(benchmark::State& state) { LoadAndWriteTitle(state, true); }
void BM_LoadAndWriteTitleNoSync(benchmark::State& state) { LoadAndWriteTitle(state, false); }

std::vector<uint8_t> Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// 100 new entries over 20 titles stored as the add flow stores them; the
// files are put back before each run, outside the timing.
void Store100EntriesOver20Titles(benchmark::State& state, bool sync) {
  Collection& c = TheCollection();
  const DataFiles& files = sync ? *c.files : *c.noSyncFiles;
  const uint64_t syncsBefore = c.noSyncFs->syncs;
  std::vector<std::vector<uint8_t>> saved;
  for (const std::string& leaf : kDataFiles) saved.push_back(Slurp(c.dir + "/" + leaf));
  NewIssueList list;
  for (uint32_t k = 0; k < 20; ++k) {
    for (uint16_t i = 0; i < 5; ++i) {
      IssueEntry e;
      e.titleNumber = static_cast<uint16_t>(1 + k * (c.shape.titles / 20));
      e.issueNumber = static_cast<uint16_t>(5000 + i);
      e.condition = 3;
      e.quantity = 1;
      e.cost = Real48::FromDouble(1.5);
      e.value = Real48::FromDouble(2.5);
      if (i == 4) e.comment = "new";
      list.Insert(e);
    }
  }
  Inventory inv;
  auto restore = [&] {
    for (size_t i = 0; i < kDataFiles.size(); ++i) {
      const std::string p = c.dir + "/" + kDataFiles[i];
      WriteWholeFile(*PosixFileSystem(), p, p, saved[i], false);
    }
    LoadDirectory(files, inv);
  };
  Measure(
      state, [&] { StoreNewIssues(files, inv, list, [](uint16_t) {}); },
      [&] {
        for (int i = 0; i < 20; ++i) PlainRead(c, kMainFiles);
      },
      restore);
  MeasureSweep(state, c, 1, 20);
  restore();
  if (!sync)
    state.counters["syncs"] = static_cast<double>(c.noSyncFs->syncs - syncsBefore) /
                              static_cast<double>(state.iterations());
}
void BM_Store100EntriesOver20Titles(benchmark::State& state) {
  Store100EntriesOver20Titles(state, true);
}
void BM_Store100EntriesOver20TitlesNoSync(benchmark::State& state) {
  Store100EntriesOver20Titles(state, false);
}

BENCHMARK(BM_CheckQuiet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CheckQuietToNewFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CheckListing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CheckListingToNewFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InventoryReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MissingIssuesReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CreatorReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadAndWriteTitle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LoadAndWriteTitleNoSync)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_Store100EntriesOver20Titles)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Store100EntriesOver20TitlesNoSync)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace norva

BENCHMARK_MAIN();
