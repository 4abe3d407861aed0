// The master creator file beside the programs and the personal one in the
// data directory, loaded together as the programs load them.
#include "fuzz/fuzz_input.h"
#include "store/creator_names.h"
#include "store/runtime_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace norva;
  std::vector<std::string> parts = fuzz::Split(data, size, 2);
  fuzz::Directory d;
  d.Put("/prog", "MST_AUTH.NRV", parts[0]);
  d.Put("/data", "AUTHORS.NRV", parts[1]);
  try {
    CreatorNameList list;
    LoadCreatorNames(d.files, list);
    if (list.Count() >= 3) SortCreators(list, 3, list.Count());
    FindCreatorName(list, "Smith, J");
    NextCreatorNumber(list);
  } catch (const RuntimeError&) {
  }
  return 0;
}
