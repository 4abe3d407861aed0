// Build step: turns the readable starter creator list into MST_AUTH.NRV.
//   nvx_mkmaster LIST.txt OUT.NRV
// Refuses a list the database program could not use as it stands: a name
// longer than 23 characters, without "Surname, " or a capital letter, or out
// of byte-wise order (the file is read as sorted, and the numbers 3, 4, ...
// follow the order).
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "store/fs.h"
#include "store/records.h"
#include "store/runtime_error.h"

namespace {

bool ReadAll(norva::FileSystem& fs, const std::string& path, std::string* text) {
  std::unique_ptr<norva::RandomFile> file;
  if (fs.Open(path, norva::OpenMode::kRead, &file) != 0) return false;
  uint64_t size = 0;
  if (file->Size(&size) != 0) return false;
  text->resize(size);
  size_t got = 0;
  if (file->ReadAt(0, text->data(), text->size(), &got) != 0 || got != size) return false;
  return file->Close() == 0;
}

bool Usable(std::string_view name) {
  if (name.empty() || name.size() > 23 || name.find(", ") == std::string_view::npos) return false;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: nvx_mkmaster LIST.txt OUT.NRV\n");
    return 2;
  }
  norva::FileSystem& fs = *norva::PosixFileSystem();
  std::string text;
  if (!ReadAll(fs, argv[1], &text)) {
    std::fprintf(stderr, "nvx_mkmaster: cannot read %s\n", argv[1]);
    return 1;
  }

  std::vector<std::string> names;
  size_t lineNo = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (!Usable(line) || (!names.empty() && !(names.back() < line))) {
      std::fprintf(stderr, "%s:%zu: unusable or out-of-order name \"%s\"\n", argv[1], lineNo,
                   line.c_str());
      return 1;
    }
    names.push_back(line);
  }

  std::vector<uint8_t> bytes(names.size() * norva::CreatorRecord::kSize);
  for (size_t i = 0; i < names.size(); ++i) {
    norva::CreatorRecord r;
    r.number = static_cast<uint16_t>(3 + i);
    r.name = norva::CountedString<23>(names[i]);
    r.EncodeTo(bytes.data() + i * norva::CreatorRecord::kSize);
  }
  std::unique_ptr<norva::RandomFile> out;
  if (fs.Create(argv[2], &out) != 0 || out->WriteAt(0, bytes.data(), bytes.size()) != 0 ||
      out->Close() != 0) {
    std::fprintf(stderr, "nvx_mkmaster: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
