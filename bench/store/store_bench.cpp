// The store's heavy operations on a 20,000-title, 1,000,000-entry inventory,
// beside the plain cost of reading the same files. Set NORVA_BENCH_DIR to
// choose where the inventory is generated (default: a directory under /tmp).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/store/inventory_gen.h"
#include "store/dos_path.h"
#include "store/issue_list.h"

namespace norva {
namespace {

struct Bench {
  std::string dir;
  std::unique_ptr<DosPaths> paths;
  std::unique_ptr<DataFiles> files;
  InventoryShape shape;
};

Bench& Setup() {
  static Bench* b = [] {
    auto* s = new Bench;
    const char* env = std::getenv("NORVA_BENCH_DIR");
    s->dir = env ? env : "/tmp/norva_store_bench_" + std::to_string(getpid());
    std::filesystem::create_directories(s->dir);
    GenerateInventory(*PosixFileSystem(), s->dir, s->shape);
    s->paths = std::make_unique<DosPaths>(*PosixFileSystem(), DriveMap{}, "/");
    s->files = std::make_unique<DataFiles>(*s->paths, s->dir);
    if (!env) std::atexit([] { std::filesystem::remove_all(Setup().dir); });
    return s;
  }();
  return *b;
}

// Reads whole files with large reads: the floor for any operation that must
// look at every byte of them.
void RawRead(benchmark::State& state, std::vector<std::string> leaves) {
  Bench& b = Setup();
  std::vector<char> buf(1 << 20);
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& leaf : leaves) {
      std::unique_ptr<RandomFile> f;
      PosixFileSystem()->Open(b.dir + "/" + leaf, OpenMode::kRead, &f);
      uint64_t at = 0;
      size_t got = 0;
      do {
        f->ReadAt(at, buf.data(), buf.size(), &got);
        at += got;
      } while (got == buf.size());
      bytes += static_cast<int64_t>(at);
      benchmark::DoNotOptimize(buf.data());
    }
  }
  state.SetBytesProcessed(bytes);
}

void BM_RawReadTitleFiles(benchmark::State& state) { RawRead(state, {"title1.nrv", "title2.nrv"}); }
void BM_RawReadMainFiles(benchmark::State& state) { RawRead(state, {"main_1.nrv", "main_2.nrv"}); }

void BM_LoadDirectory(benchmark::State& state) {
  Bench& b = Setup();
  Inventory inv;
  for (auto _ : state) {
    LoadDirectory(*b.files, inv);
    benchmark::DoNotOptimize(inv.totals.copies);
  }
  state.counters["titles"] = static_cast<double>(inv.directory.titleCount);
}

void BM_LoadTitleIssues(benchmark::State& state) {
  Bench& b = Setup();
  Inventory inv;
  LoadDirectory(*b.files, inv);
  uint16_t t = 1;
  for (auto _ : state) {
    inv.current.number = t;
    LoadTitleIssues(*b.files, inv);
    benchmark::DoNotOptimize(inv.issues.size());
    t = static_cast<uint16_t>(1 + (t * 7919u) % b.shape.titles);
  }
  state.counters["entries"] = static_cast<double>(inv.issues.size());
}

// Loads a title and writes it back unchanged, so the files stay the same
// from one iteration to the next; the load is excluded from the timing.
void BM_WriteTitleIssues(benchmark::State& state) {
  Bench& b = Setup();
  Inventory inv;
  LoadDirectory(*b.files, inv);
  uint16_t t = static_cast<uint16_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    inv.current.number = t;
    LoadTitleIssues(*b.files, inv);
    state.ResumeTiming();
    WriteTitleIssues(*b.files, inv);
  }
}

BENCHMARK(BM_RawReadTitleFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDirectory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReadMainFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTitleIssues)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteTitleIssues)->Arg(1)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace norva

BENCHMARK_MAIN();
