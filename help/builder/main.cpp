// nvx_helpbuild OUTDIR SOURCE...: turns the readable help source into the
// help files norvaprg.ndx, .XDX, .DAT, .IDX and .DST in OUTDIR.
#include <cstdio>
#include <string>
#include <vector>

#include "help/help.h"
#include "help/help_source.h"
#include "help/topics.h"
#include "store/fs.h"
#include "store/runtime_error.h"

namespace {

// Takes the size first, then makes one read from offset 0. The string is cut to the bytes that
// arrived, so a short read gives a shorter text and no error.
std::string ReadWhole(norva::FileSystem& fs, const std::string& path) {
  std::unique_ptr<norva::RandomFile> file;
  if (norva::IoCode rc = fs.Open(path, norva::OpenMode::kRead, &file)) {
    throw norva::RuntimeError(rc, "help builder " + path);
  }
  uint64_t size = 0;
  if (norva::IoCode rc = file->Size(&size)) throw norva::RuntimeError(rc, "help builder " + path);
  std::string text(size, '\0');
  size_t got = 0;
  if (norva::IoCode rc = file->ReadAt(0, text.data(), text.size(), &got)) {
    throw norva::RuntimeError(rc, "help builder " + path);
  }
  text.resize(got);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: nvx_helpbuild OUTDIR SOURCE...\n");
    // Status 2 is kept for wrong usage; source errors and file errors both end with 1.
    return 2;
  }
  try {
    norva::FileSystem& fs = *norva::PosixFileSystem();
    norva::HelpSource source;
    std::vector<std::string> errors;
    for (int i = 2; i < argc; ++i)
      norva::ParseHelpSource(ReadWhole(fs, argv[i]), argv[i], &source, &errors);
    // Runs after the last source is parsed, because a topic may relate to one defined in a later
    // file.
    norva::CheckHelpSource(source, {norva::kAllTopics.begin(), norva::kAllTopics.end()}, &errors);
    // Nothing has been written to OUTDIR yet, so faulty sources leave its files as they were.
    if (!errors.empty()) {
      for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
      return 1;
    }
    // The engine works record by record; build in memory, then write each
    // file out whole.
    std::unique_ptr<norva::FileSystem> mem = norva::NewMemFileSystem();
    // The slash places the files in the root of the memory file system, and the loop below reads
    // them back under the same names and extension spellings.
    norva::WriteHelpFiles(*mem, std::string("/") + norva::kHelpStem, source);
    for (const char* ext : {".ndx", ".XDX", ".DAT", ".IDX", ".DST"}) {
      const std::string name = std::string(norva::kHelpStem) + ext;
      const std::string bytes = ReadWhole(*mem, "/" + name);
      const std::string path = std::string(argv[1]) + "/" + name;
      std::unique_ptr<norva::RandomFile> out;
      if (norva::IoCode rc = fs.Create(path, &out))
        throw norva::RuntimeError(rc, "help builder " + path);
      if (norva::IoCode rc = out->WriteAt(0, bytes.data(), bytes.size())) {
        throw norva::RuntimeError(rc, "help builder " + path);
      }
      // Close is checked too, since a write failure may only show up there.
      if (norva::IoCode rc = out->Close()) throw norva::RuntimeError(rc, "help builder " + path);
    }
  } catch (const norva::RuntimeError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
