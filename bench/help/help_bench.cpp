// The shipped help set: start-up plus every topic read the way the viewer
// reads it, beside the plain cost of reading the five files; and the build
// of a large set through the engine's stores.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "help/help.h"
#include "help/help_files.h"
#include "help/help_source.h"
#include "help/qrfe.h"
#include "store/fs.h"

namespace norva {
namespace {

const std::string kStem = std::string(NORVA_PROGRAM_DIR) + "/norvaprg";

void RawReadHelpFiles(benchmark::State& state) {
  FileSystem& fs = *PosixFileSystem();
  std::vector<char> buf(1 << 16);
  for (auto _ : state) {
    for (const char* ext : {".ndx", ".XDX", ".DAT", ".IDX", ".DST"}) {
      std::unique_ptr<RandomFile> f;
      if (fs.Open(kStem + ext, OpenMode::kRead, &f) != 0) {
        state.SkipWithError("help files missing");
        return;
      }
      size_t got = 0;
      f->ReadAt(0, buf.data(), buf.size(), &got);
      benchmark::DoNotOptimize(got);
    }
  }
}
BENCHMARK(RawReadHelpFiles);

void OpenAndReadEveryTopic(benchmark::State& state) {
  FileSystem& fs = *PosixFileSystem();
  for (auto _ : state) {
    QrfeEngine engine(fs);
    if (engine.QrfeOpenReadOnly(kStem, ".DAT", ".IDX", ".DST", kHelpMaxLen, true) != 1) {
      state.SkipWithError("help files missing");
      return;
    }
    auto topics = HelpTopicFile::Open(fs, kStem + ".ndx");
    const std::vector<int16_t> list = ReadTopicList(fs, kStem + ".XDX");
    size_t chars = list.size();
    for (int t = 1; t < topics->Count(); ++t) {
      const HelpTopicView v = LoadHelpTopic(*topics, engine, 1, t);
      for (const std::string& line : v.lines) chars += line.size();
    }
    benchmark::DoNotOptimize(chars);
  }
}
BENCHMARK(OpenAndReadEveryTopic);

// 500 topics of 40 lines: 20,000 stores into one set, in memory.
void BuildLargeSet(benchmark::State& state) {
  HelpSource source;
  for (int t = 1; t <= 500; ++t) {
    HelpSourceTopic& topic = source.topics[t];
    topic.number = t;
    topic.title = "Topic " + std::to_string(t);
    for (int i = 0; i < 40; ++i) {
      topic.lines.push_back("Line " + std::to_string(i) + " of topic " + std::to_string(t) +
                            std::string(static_cast<size_t>(i % 40), '.'));
    }
    source.list.push_back(t);
  }
  for (auto _ : state) {
    auto fs = NewMemFileSystem();
    WriteHelpFiles(*fs, "/norvaprg", source);
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BuildLargeSet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace norva

BENCHMARK_MAIN();
