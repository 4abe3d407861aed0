/*
 * Cuts one fuzz input into byte strings and writes such strings as in-memory files, under
 * directories the constructor makes first.
 */
#include "fuzz/fuzz_input.h"

namespace norva::fuzz {

std::vector<std::string> Split(const uint8_t* data, size_t size, size_t parts) {
  std::vector<std::string> out(parts);
  size_t head = std::min(size, 2 * parts);
  size_t at = head;
  for (size_t i = 0; i < parts; ++i) {
    size_t left = size - at;
    size_t len = left;
    if (i + 1 < parts) {
      size_t want = 2 * i + 1 < head ? (data[2 * i] | (data[2 * i + 1] << 8)) : 0;
      // Modulo left + 1 lets a part take everything left: with 6 bytes left, a want of 9 gives 2.
      len = left == 0 ? 0 : want % (left + 1);
    }
    out[i].assign(reinterpret_cast<const char*>(data + at), len);
    at += len;
  }
  return out;
}

Directory::Directory() {
  fs->MakeDirectory("/prog");
  fs->MakeDirectory("/data");
}

void Directory::Put(const std::string& dir, const std::string& leaf, const std::string& bytes) {
  std::unique_ptr<RandomFile> f;
  if (fs->Create(dir + "/" + leaf, &f) != 0) return;
  // An empty part skips the write but still leaves its created file.
  if (!bytes.empty()) f->WriteAt(0, bytes.data(), bytes.size());
  f->Close();
}

}  // namespace norva::fuzz
