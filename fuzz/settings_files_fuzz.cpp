// The pointer file and the configuration file, each in both layouts: the
// start-up's reads and the converter's.
#include "fuzz/fuzz_input.h"
#include "startup/config_file.h"
#include "startup/pointer_file.h"
#include "store/runtime_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace norva;
  std::vector<std::string> parts = fuzz::Split(data, size, 2);
  fuzz::Directory d;
  d.Put("/data", "NVX_PNTR.NRV", parts[0]);
  d.Put("/prog", "NVX_PNTR.NRV", parts[0]);
  d.Put("/prog", "CONFIG.NRV", parts[1]);
  try {
    ReadPointerFile(d.files);
  } catch (const RuntimeError&) {
  }
  try {
    ReadConverterPointerFile(d.paths);
  } catch (const RuntimeError&) {
  }
  for (ConfigLayout layout : {ConfigLayout::kCurrent, ConfigLayout::kConverter}) {
    try {
      LoadConfig(d.paths, layout, DateNumber(1994, 6, 13));
    } catch (const RuntimeError&) {
    }
  }
  return 0;
}
