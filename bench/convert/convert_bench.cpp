// norva_convert_bench [WORK_DIR]: generates previous-generation inventories
// (50 entries a title, the entries of all titles interleaved in MAIN.NRV as
// years of additions leave them, half of them with a comment) and prints
//  - the conversion of 1,000,000 entries over 20,000 titles against one
//    plain read of MAIN.NRV and TITLESV2.NRV plus one plain write of as many
//    bytes as the conversion wrote, each file synced once as the conversion
//    syncs its files (and, for comparison, the same without the syncs),
//    best of three, side by side in one run;
//  - the peak memory of a conversion of 10,000, 100,000 and 1,000,000
//    entries, each in a process of its own, beside that of a process that
//    converts nothing, and the bytes the grouping of the entries held.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "convert/conversion.h"
#include "store/dos_path.h"
#include "store/fs.h"
#include "store/records_v2.h"
#include "store/save.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kEntriesPerTitle = 50;
const char* const kV3Files[] = {"MAIN_1.NRV", "MAIN_2.NRV", "TITLE1.NRV", "TITLE2.NRV",
                                "TITLE3.NRV"};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void Generate(const fs::path& dir, int titles) {
  fs::create_directories(dir);
  std::vector<uint8_t> bytes(static_cast<size_t>(titles) * norva::TitleRecordV2::kSize);
  for (int t = 0; t < titles; ++t) {
    norva::TitleRecordV2 r;
    r.name = "TITLE " + std::to_string(titles - t);  // not in name order
    r.titleNumber = static_cast<uint16_t>(t + 1);
    r.copies = kEntriesPerTitle;
    r.totalCost = norva::Real48::FromDouble(kEntriesPerTitle * 1.25);
    r.totalValue = norva::Real48::FromDouble(kEntriesPerTitle * 2.5);
    r.EncodeTo(bytes.data() + static_cast<size_t>(t) * norva::TitleRecordV2::kSize);
  }
  std::ofstream(dir / "TITLESV2.NRV", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));

  const size_t entries = static_cast<size_t>(titles) * kEntriesPerTitle;
  bytes.assign(entries * norva::IssueRecordV2::kSize, 0);
  static const char* const kTypes[] = {"reg", "Var", "ANN", "2nd"};
  for (size_t i = 0; i < entries; ++i) {
    const size_t round = i / static_cast<size_t>(titles);  // one entry of every title per round
    norva::IssueRecordV2 r;
    r.titleNumber = static_cast<uint16_t>(i % static_cast<size_t>(titles) + 1);
    r.type = kTypes[round % 4];
    r.issueNumber = static_cast<uint16_t>(round / 4 + 1);
    r.cost = norva::Real48::FromDouble(1.25);
    r.value = norva::Real48::FromDouble(2.5);
    r.condition = static_cast<uint8_t>(1 + round % 14);
    r.quantity = 1;
    if (round % 2 == 1) r.comment = "first printing, signed on the cover";
    r.EncodeTo(bytes.data() + i * norva::IssueRecordV2::kSize);
  }
  std::ofstream(dir / "MAIN.NRV", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

void RemoveV3(const fs::path& dir) {
  for (const char* f : kV3Files) fs::remove(dir / f);
}

// Seconds of the steps: titles loaded and TITLE1 written, TITLE2 prepared
// with the pass over MAIN.NRV, the titles converted, the files closed and
// synced (TITLE1 written again, TITLE3).
struct Steps {
  double load = 0, collect = 0, titles = 0, finish = 0;
};

// The conversion's steps as the program runs them; returns the bytes the
// grouping held once it was built.
size_t Convert(const fs::path& dir, Steps* steps = nullptr) {
  norva::DosPaths paths(*norva::PosixFileSystem(), norva::DriveMap{}, dir.string());
  // Journaled as the program runs it.
  norva::Save save(norva::DataFiles(paths, dir.string()));
  norva::Converter c(paths, false);
  Steps local;
  Steps& st = steps ? *steps : local;
  auto t = Clock::now();
  auto lap = [&t](double* into) {
    const auto now = Clock::now();
    *into = Seconds(now - t);
    t = now;
  };
  c.LoadTitles();
  c.WriteFirstTitleList();
  lap(&st.load);
  c.PrepareTitleTotals();
  lap(&st.collect);
  const size_t index = c.IndexBytes();
  for (size_t i = 0; i < c.titles().titles.size(); ++i) c.ConvertTitle(i);
  lap(&st.titles);
  c.FinishTitleTotals();
  c.PrepareDescriptions();
  save.Commit();
  lap(&st.finish);
  return index;
}

double PlainReadWrite(const fs::path& dir, const std::vector<uintmax_t>& sizes, bool sync) {
  const auto start = Clock::now();
  std::vector<char> buf(1 << 20);
  uint64_t sum = 0;
  for (const char* f : {"TITLESV2.NRV", "MAIN.NRV"}) {
    int fd = open((dir / f).c_str(), O_RDONLY);
    ssize_t n;
    while ((n = read(fd, buf.data(), buf.size())) > 0) sum += static_cast<unsigned char>(buf[0]);
    close(fd);
  }
  for (size_t i = 0; i < sizes.size(); ++i) {
    int fd =
        open((dir / ("plain" + std::to_string(i))).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (uintmax_t left = sizes[i]; left > 0;) {
      const size_t n = static_cast<size_t>(std::min<uintmax_t>(left, buf.size()));
      if (write(fd, buf.data(), n) != static_cast<ssize_t>(n)) break;
      left -= n;
    }
    if (sync) fsync(fd);
    close(fd);
  }
  const double s = Seconds(Clock::now() - start);
  for (size_t i = 0; i < sizes.size(); ++i) fs::remove(dir / ("plain" + std::to_string(i)));
  if (sum == 1) std::printf(" ");  // keeps the reads
  return s;
}

// The peak resident memory of this process since its program was started
// (the kernel's high-water mark of the address space exec made).
long OwnPeakKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// Peak resident memory (KiB) of this program started afresh to convert dir
// (or, without dir, to do nothing): a fresh process, so that no memory of
// the generator is counted or reused.
long PeakOfRun(const char* self, const fs::path* dir, size_t* indexBytes) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  // Spawned, not forked: a forked copy would count this process's pages.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::string d = dir ? dir->string() : "";
  std::string mode = "--convert";
  std::string program = self;
  char* args[] = {program.data(), mode.data(), d.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return -1;
  }
  char buf[64] = {};
  ssize_t n = read(pipeFds[0], buf, sizeof buf - 1);
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (n <= 0) return -1;
  char* rest = nullptr;
  const size_t index = std::strtoull(buf, &rest, 10);
  if (indexBytes) *indexBytes = index;
  return std::strtol(rest, nullptr, 10);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--generate") {  // for profiling by hand
    Generate(argv[2], 20000);
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--convert") {
    const size_t index = argv[2][0] ? Convert(argv[2]) : 0;
    std::printf("%zu %ld\n", index, OwnPeakKiB());
    return 0;
  }
  const fs::path work =
      argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "norva_convert_bench";
  fs::remove_all(work);

  const fs::path big = work / "1m";
  Generate(big, 20000);
  Convert(big);  // warms the page cache and sizes the output
  std::vector<uintmax_t> sizes;
  uintmax_t written = 0;
  for (const char* f : kV3Files) {
    sizes.push_back(fs::file_size(big / f));
    written += sizes.back();
  }
  double convert = 1e9, plain = 1e9, unsynced = 1e9;
  Steps best;
  for (int run = 0; run < 3; ++run) {
    RemoveV3(big);
    Steps steps;
    const auto start = Clock::now();
    Convert(big, &steps);
    const double s = Seconds(Clock::now() - start);
    if (s < convert) {
      convert = s;
      best = steps;
    }
    plain = std::min(plain, PlainReadWrite(big, sizes, true));
    unsynced = std::min(unsynced, PlainReadWrite(big, sizes, false));
  }
  std::printf("1,000,000 entries over 20,000 titles: read %.1f MB, wrote %.1f MB\n",
              (fs::file_size(big / "MAIN.NRV") + fs::file_size(big / "TITLESV2.NRV")) / 1e6,
              static_cast<double>(written) / 1e6);
  std::printf("conversion %.3f s, plain read + write %.3f s, ratio %.2f\n", convert, plain,
              convert / plain);
  // The conversion cannot skip its syncs; this only shows what they weigh.
  std::printf("  (plain read + write without syncing %.3f s, ratio %.2f)\n", unsynced,
              convert / unsynced);
  std::printf(
      "  titles loaded %.3f s, pass over MAIN.NRV %.3f s, titles converted %.3f s, "
      "files closed and synced %.3f s\n",
      best.load, best.collect, best.titles, best.finish);

  const long base = PeakOfRun(argv[0], nullptr, nullptr);
  std::printf("peak memory of a process converting nothing: %ld KiB\n", base);
  for (int titles : {200, 2000, 20000}) {
    const fs::path dir = work / std::to_string(titles);
    if (titles != 20000) Generate(dir, titles);
    RemoveV3(titles == 20000 ? big : dir);
    size_t index = 0;
    const long peak = PeakOfRun(argv[0], titles == 20000 ? &big : &dir, &index);
    std::printf("%7d entries: peak %ld KiB (%ld KiB above converting nothing), grouping %.1f KiB\n",
                titles * kEntriesPerTitle, peak, peak - base, static_cast<double>(index) / 1024);
  }
  fs::remove_all(work);
  return 0;
}
