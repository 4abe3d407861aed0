// The five inventory files as every reader takes them: the directory with
// its totals, each title's chains and description, and the check tool.
#include <sstream>

#include "fuzz/fuzz_input.h"
#include "store/issue_list.h"
#include "store/runtime_error.h"
#include "tools/nvx_check/check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace norva;
  std::vector<std::string> parts = fuzz::Split(data, size, 5);
  fuzz::Directory d;
  const char* leaves[] = {"title1.nrv", "title2.nrv", "title3.nrv", "main_1.nrv", "main_2.nrv"};
  for (size_t i = 0; i < 5; ++i) d.Put("/data", leaves[i], parts[i]);
  try {
    Inventory inv;
    LoadDirectory(d.files, inv);
    int titles = 0;
    for (const TitleRecord& t : inv.directory.titles()) {
      if (++titles > 64) break;
      inv.current = CurrentTitle{};
      inv.current.number = t.titleNumber;
      try {
        LoadTitleIssues(d.files, inv);
      } catch (const RuntimeError&) {
        // A chain leading outside its file: the reader's error, not a fault.
      }
    }
  } catch (const RuntimeError&) {
  }
  try {
    std::ostringstream out;
    CheckDataDirectory(d.files, out, CheckOptions{true});
  } catch (const RuntimeError&) {
  }
  return 0;
}
