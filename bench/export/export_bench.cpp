// norva_export_bench [WORK_DIR]: runs the real nvx_expo in a pseudo-terminal
// on a generated inventory of 20,000 titles x 50 entries and on one of 20 x
// 50, and prints
//  - the export's time (Enter in the export-directory field to the closing
//    Esc prompt) against a plain read of every data file plus a plain write
//    of as many bytes as the export wrote, measured in the same run;
//  - the peak memory of both runs and their ratio.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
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

#include "bench/store/inventory_gen.h"
#include "store/fs.h"
#include "store/record_file.h"
#include "store/records.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct RunFigures {
  double exportSeconds = 0;  // Enter in the field to the Esc prompt
  double wholeSeconds = 0;   // start to exit
  long peakKiB = 0;
  double userSeconds = 0;  // CPU time of the whole run, start-up included
  double systemSeconds = 0;
  int status = -1;
};

// Waits until the output seen so far holds text; false when the program
// ended or nothing came for a minute.
bool WaitFor(int fd, std::string& seen, const std::string& text) {
  char buf[65536];
  for (;;) {
    if (seen.find(text) != std::string::npos) return true;
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 60000) <= 0) return false;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<size_t>(n));
    // Only the tail can still hold the start of a text being looked for.
    if (seen.size() > (1u << 20)) seen.erase(0, seen.size() - 4096);
  }
}

void Drain(int fd) {
  char buf[65536];
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) return;
    if (read(fd, buf, sizeof buf) <= 0) return;
  }
}

RunFigures RunExport(const std::string& programDir, const std::string& home) {
  RunFigures r;
  struct winsize ws = {25, 80, 0, 0};
  int master = -1;
  const auto start = Clock::now();
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  if (pid == 0) {
    if (chdir(programDir.c_str()) != 0) _exit(127);
    setenv("HOME", home.c_str(), 1);
    setenv("NORVA_DRIVE_C", home.c_str(), 1);
    setenv("NORVA_FAST_DELAYS", "1", 1);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    // "/SKIP": the first remembered path, no pick list to answer.
    execl("./nvx_expo", "nvx_expo", "-", "/SKIP", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  if (!WaitFor(master, seen, "path?")) {
    std::fprintf(stderr, "the export-directory field did not show\n");
    std::exit(1);
  }
  const auto t0 = Clock::now();
  if (write(master, "\r", 1) != 1) std::exit(1);
  seen.clear();
  if (!WaitFor(master, seen, "ESC>")) {
    std::fprintf(stderr, "the closing prompt did not show\n");
    std::exit(1);
  }
  const auto t1 = Clock::now();
  if (write(master, "\x1b", 1) != 1) std::exit(1);
  Drain(master);
  struct rusage usage = {};
  wait4(pid, &r.status, 0, &usage);
  r.wholeSeconds = Seconds(Clock::now() - start);
  r.exportSeconds = Seconds(t1 - t0);
  r.peakKiB = usage.ru_maxrss;
  r.userSeconds = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
  r.systemSeconds = static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
  close(master);
  return r;
}

// A plain read of every file named, in 1 MiB reads; returns the bytes read.
uint64_t PlainRead(const std::vector<fs::path>& files) {
  std::vector<char> buf(1 << 20);
  uint64_t total = 0;
  for (const fs::path& f : files) {
    int fd = open(f.c_str(), O_RDONLY);
    if (fd < 0) continue;
    for (ssize_t n; (n = read(fd, buf.data(), buf.size())) > 0;) total += static_cast<uint64_t>(n);
    close(fd);
  }
  return total;
}

void PlainWrite(const fs::path& file, uint64_t bytes) {
  std::vector<char> buf(1 << 20, 'x');
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::exit(1);
  while (bytes > 0) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(bytes, buf.size()));
    if (write(fd, buf.data(), n) != static_cast<ssize_t>(n)) std::exit(1);
    bytes -= n;
  }
  close(fd);
}

// An installation: the ready programs and help files, CONFIG.NRV naming
// C:\NORVA, and the generated inventory with the generator's creators named.
void Prepare(const fs::path& root, uint32_t titles) {
  const fs::path prog = root / "prog";
  const fs::path data = root / "home" / "NORVA";
  fs::create_directories(prog);
  fs::create_directories(data);
  for (const auto& e : fs::directory_iterator(NORVA_PROGRAM_DIR)) {
    const fs::path to = prog / e.path().filename();
    if (!fs::exists(to)) fs::create_symlink(e.path(), to);
  }
  std::ofstream(prog / "CONFIG.nrv", std::ios::binary)
      << "20260101\r\nC:\\NORVA\r\nC:\\NORVA\r\nC:\\NORVA\r\n";
  norva::InventoryShape shape;
  shape.titles = titles;
  norva::GenerateInventory(*norva::PosixFileSystem(), data.string(), shape);
  std::vector<uint8_t> authors;
  const char* names[] = {"Byrne, John", "Claremont, Chris", "Miller, Frank", "Perez, George"};
  for (uint16_t i = 0; i < 4; ++i) {
    norva::CreatorRecord c;
    c.number = static_cast<uint16_t>(1000 + i);
    c.name = names[i];
    authors.resize(authors.size() + norva::CreatorRecord::kSize);
    c.EncodeTo(authors.data() + authors.size() - norva::CreatorRecord::kSize);
  }
  const std::string path = (data / "AUTHORS.nrv").string();
  norva::WriteWholeFile(*norva::PosixFileSystem(), path, path, authors, false);
}

// The quickest of the rounds: what the machine can do when nothing else
// (write-back of the generated files, other jobs) gets in the way.
double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
  const fs::path work =
      argc > 1 ? fs::path(argv[1])
               : fs::temp_directory_path() / ("norva_export_bench_" + std::to_string(getpid()));
  const fs::path big = work / "big";
  const fs::path small = work / "small";
  std::printf("generating the inventories in %s ...\n", work.c_str());
  Prepare(big, 20000);
  Prepare(small, 20);

  const fs::path data = big / "home" / "NORVA";
  std::vector<fs::path> dataFiles;
  for (const char* f :
       {"title1.nrv", "title2.nrv", "title3.nrv", "main_1.nrv", "main_2.nrv", "AUTHORS.nrv"})
    dataFiles.push_back(data / f);

  std::vector<double> exports, plains, cpus;
  RunFigures bigRun;
  uint64_t readBytes = 0, writtenBytes = 0;
  for (int round = 0; round < 3; ++round) {
    bigRun = RunExport((big / "prog").string(), (big / "home").string());
    exports.push_back(bigRun.exportSeconds);
    cpus.push_back(bigRun.userSeconds + bigRun.systemSeconds);
    writtenBytes = 0;
    for (const char* f : {"titles.txt", "issues.txt", "artist.txt", "errors.txt", "authors.txt"})
      writtenBytes += fs::file_size(data / f);
    // A new file each round: a plain write pays no emptying of an old one,
    // whatever the export does with its old files.
    fs::remove(data / "plain.out");
    const auto p0 = Clock::now();
    readBytes = PlainRead(dataFiles);
    PlainWrite(data / "plain.out", writtenBytes);
    plains.push_back(Seconds(Clock::now() - p0));
  }
  fs::remove(data / "plain.out");
  const RunFigures smallRun = RunExport((small / "prog").string(), (small / "home").string());

  const double e = Best(exports), p = Best(plains);
  std::printf("1,000,000 entries: read %.1f MB, wrote %.1f MB\n", readBytes / 1e6,
              writtenBytes / 1e6);
  std::printf("export (field Enter to Esc prompt): %.3f s (best of 3; whole run %.3f s)\n", e,
              bigRun.wholeSeconds);
  // The first round writes new files, the others replace the files of the
  // round before, as a second export into the same directory does.
  std::printf("export by round:                    %.3f %.3f %.3f s (new files, then over them)\n",
              exports[0], exports[1], exports[2]);
  std::printf("export CPU, whole run (user + system): %.3f s (best of 3; last %.3f + %.3f)\n",
              Best(cpus), bigRun.userSeconds, bigRun.systemSeconds);
  std::printf("plain read + plain write:           %.3f s (best of 3)\n", p);
  std::printf("ratio export / plain:               %.2f (target <= 3)\n", e / p);
  std::printf("peak memory 1,000,000 entries:      %ld KiB\n", bigRun.peakKiB);
  std::printf("peak memory 1,000 entries:          %ld KiB\n", smallRun.peakKiB);
  std::printf("ratio:                              %.2f (target <= 1.5)\n",
              static_cast<double>(bigRun.peakKiB) / static_cast<double>(smallRun.peakKiB));
  if (argc <= 1) fs::remove_all(work);
  return bigRun.status == 0 && smallRun.status == 0 ? 0 : 1;
}
