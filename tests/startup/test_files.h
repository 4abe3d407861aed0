// A small in-memory installation for the start-up tests: a program
// directory /prog (the current directory) and drive C: at /c.
#pragma once

#include <memory>
#include <string>

#include "startup/text_file.h"
#include "store/dos_path.h"
#include "store/fs.h"

namespace norva::test {

class MemInstall {
 public:
  MemInstall() : fs_(NewMemFileSystem()) {
    fs_->MakeDirectory("/prog");
    fs_->MakeDirectory("/c");
    DriveMap drives;
    drives.drives['C'] = "/c";
    paths_ = std::make_unique<DosPaths>(*fs_, drives, "/prog");
  }

  FileSystem& fs() { return *fs_; }
  DosPaths& paths() { return *paths_; }

  void Put(const std::string& path, const std::string& bytes) {
    std::unique_ptr<RandomFile> f;
    if (fs_->Create(path, &f) != 0 ||
        (!bytes.empty() && f->WriteAt(0, bytes.data(), bytes.size()) != 0) || f->Close() != 0) {
      throw std::runtime_error("cannot write " + path);
    }
  }
  std::string Get(const std::string& path) {
    std::string text;
    if (!ReadWholeFile(*fs_, path, &text, path)) throw std::runtime_error("missing " + path);
    return text;
  }

 private:
  std::unique_ptr<FileSystem> fs_;
  std::unique_ptr<DosPaths> paths_;
};

}  // namespace norva::test
