// What the rollback journal costs a save: one run of new issues for a title
// (its chains rewritten and the directory replaced) in a generated inventory
// on the real file system, with the journal and without it, against a plain
// write and sync of the same files' bytes. Prints milliseconds per save and
// the ratios.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/store/inventory_gen.h"
#include "store/issue_list.h"
#include "store/record_file.h"
#include "store/save.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void OneSave(const norva::DataFiles& files, norva::Inventory& inv, uint16_t title, int round) {
  inv.current.number = title;
  norva::LoadTitleIssues(files, inv);
  norva::IssueEntry e;
  e.titleNumber = title;
  e.issueNumber = static_cast<uint16_t>(60000 + round);
  e.condition = 3;
  e.quantity = 1;
  norva::InsertIssue(inv.issues, e, false, false);
  norva::Save save(files);
  norva::WriteTitleIssues(files, inv);
  norva::RewriteDirectory(files, inv);
  save.Commit();
}

}  // namespace

int main(int argc, char** argv) {
  const int saves = argc > 1 ? std::atoi(argv[1]) : 30;
  char tmpl[] = "/tmp/norva_save_bench_XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  const std::string dir = tmpl;
  norva::FileSystem& fs = *norva::PosixFileSystem();
  norva::InventoryShape shape;
  shape.titles = 5000;
  shape.entriesPerTitle = 40;  // 200,000 entries
  norva::GenerateInventory(fs, dir, shape);
  norva::DosPaths paths(fs, norva::DriveMap{}, dir);
  norva::DataFiles files(paths, dir);
  norva::Inventory inv;
  norva::LoadDirectory(files, inv);

  double journaled = 0, plain = 0;
  for (int i = 0; i < saves; ++i) {
    const uint16_t title = static_cast<uint16_t>(1 + (i * 97) % shape.titles);
    paths.journaled().SetJournalEnabled(true);
    auto t0 = Clock::now();
    OneSave(files, inv, title, 2 * i);
    journaled += Ms(Clock::now() - t0);
    paths.journaled().SetJournalEnabled(false);
    t0 = Clock::now();
    OneSave(files, inv, static_cast<uint16_t>(title + 1), 2 * i + 1);
    plain += Ms(Clock::now() - t0);
  }
  paths.journaled().SetJournalEnabled(true);

  // A plain write and sync of TITLE1.NRV, the largest file a save writes whole.
  std::vector<uint8_t> bytes(inv.directory.size() * norva::TitleRecord::kSize, 0x20);
  auto t0 = Clock::now();
  for (int i = 0; i < saves; ++i)
    norva::WriteWholeFile(fs, dir + "/plain.tmp", "plain", bytes, true);
  const double raw = Ms(Clock::now() - t0) / saves;

  std::printf("save with journal:    %8.3f ms\n", journaled / saves);
  std::printf("save without journal: %8.3f ms\n", plain / saves);
  std::printf("plain write+sync of TITLE1's bytes: %8.3f ms\n", raw);
  std::printf("ratio journal / without: %.2f\n", journaled / plain);
  std::printf("ratio journal / plain write: %.2f\n", journaled / saves / raw);
  return std::system(("rm -rf " + dir).c_str()) == 0 ? 0 : 1;
}
