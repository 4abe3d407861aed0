// Each key typed into the title name input runs MatchTitle, which walks the
// directory to the first match and then fills the 41 choice slots from it.
// On the largest directory the file allows (32,768 titles) and a prefix that
// matches near the end, compare that with a plain walk over the same names.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "dbprog/program.h"
#include "dbprog/title_input.h"
#include "help/help.h"
#include "startup/printer.h"
#include "store/dos_path.h"
#include "store/fs.h"
#include "tests/support/headless.h"

namespace norva {
namespace {

constexpr int kTitles = 32768;

struct Bench {
  std::unique_ptr<FileSystem> fs = NewMemFileSystem();
  test::HeadlessScreen h;
  DosPaths paths{*fs, DriveMap{}, "/"};
  PrinterPorts printer{*fs, "/", [](const std::string&) { return std::string(); }};
  Help help{h.screen(), *fs, "/"};
  DbProgram prog{h.screen(), help, paths, printer};

  Bench() {
    for (int i = 0; i < kTitles; ++i) {
      char name[41];
      std::snprintf(name, sizeof name, "TITLE %05d OF THE LARGE COLLECTION", i);
      TitleRecord r;
      r.titleNumber = static_cast<uint16_t>(i + 1);
      r.name.Assign(name);
      prog.directory().Append(r);
    }
  }
};

Bench& Shared() {
  static Bench* b = new Bench;
  return *b;
}

const CountedString<40> kLatePrefix("TITLE 327");

void BM_MatchTitleNearTheEnd(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(MatchTitle(b.prog, kLatePrefix));
}
BENCHMARK(BM_MatchTitleNearTheEnd);

void BM_PlainWalkOverTheNames(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    int seen = 0;
    for (const TitleRecord& t : b.prog.directory()) {
      seen += t.name.view().starts_with(kLatePrefix.view()) ? 1 : 0;
    }
    benchmark::DoNotOptimize(seen);
  }
}
BENCHMARK(BM_PlainWalkOverTheNames);

}  // namespace
}  // namespace norva

BENCHMARK_MAIN();
