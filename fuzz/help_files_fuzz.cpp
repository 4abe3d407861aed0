// The help files as the viewer reads them: the record file set (data,
// entries, free list), the topic file and the topic list.
#include "fuzz/fuzz_input.h"
#include "help/help_files.h"
#include "help/qrfe.h"
#include "store/runtime_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace norva;
  std::vector<std::string> parts = fuzz::Split(data, size, 5);
  fuzz::Directory d;
  const char* exts[] = {".DAT", ".IDX", ".DST", ".ndx", ".XDX"};
  for (size_t i = 0; i < 5; ++i) d.Put("/prog", std::string("norvaprg") + exts[i], parts[i]);
  try {
    QrfeEngine engine(*d.fs);
    engine.QrfeInit();
    int16_t slot =
        engine.QrfeOpenReadOnly("/prog/norvaprg", ".DAT", ".IDX", ".DST", kHelpMaxLen, true);
    auto topics = HelpTopicFile::Open(*d.fs, "/prog/norvaprg.ndx");
    if (topics) {
      for (int32_t t = 0; t < topics->Count() && t < 16; ++t) {
        if (slot > 0) LoadHelpTopic(*topics, engine, slot, t);
        HelpTopicTitle(*topics, t);
      }
    }
    if (slot > 0) {
      for (int32_t e = -1; e < 16; ++e) engine.QrfeRead(slot, e);
    }
    std::vector<int16_t> list = ReadTopicList(*d.fs, "/prog/norvaprg.XDX");
    if (topics) ListedTopicCount(list, *topics);
  } catch (const RuntimeError&) {
  }
  return 0;
}
