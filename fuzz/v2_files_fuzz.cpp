// The previous generation's files, read as the converter reads them.
#include "convert/v2_files.h"
#include "fuzz/fuzz_input.h"
#include "store/runtime_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace norva;
  std::vector<std::string> parts = fuzz::Split(data, size, 2);
  fuzz::Directory d;
  d.Put("/prog", kTitlesV2File, parts[0]);
  d.Put("/prog", kMainV2File, parts[1]);
  // A RuntimeError is a normal outcome for malformed files and is swallowed; any other exception
  // leaves the function and ends the run.
  try {
    V2Titles titles = LoadV2Titles(d.paths);
    V2Entries entries = V2Entries::Collect(d.paths, titles.titles);
    // The cap of 64 bounds the work a single input can cause.
    for (size_t i = 0; i < titles.titles.size() && i < 64; ++i) entries.EntriesOf(i);
  } catch (const RuntimeError&) {
  }
  return 0;
}
