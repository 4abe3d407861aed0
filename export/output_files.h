// The five text files of one export, each written through its own buffer.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "store/buffered_writer.h"
#include "store/dos_path.h"

namespace norva {

inline constexpr std::string_view kTitlesFile = "\\titles.txt";
inline constexpr std::string_view kIssuesFile = "\\issues.txt";
inline constexpr std::string_view kArtistFile = "\\artist.txt";
inline constexpr std::string_view kErrorsFile = "\\errors.txt";
inline constexpr std::string_view kAuthorsFile = "\\authors.txt";

class ExportFiles {
 public:
  // exportDirectory: DOS-style or a host path, as typed.
  ExportFiles(const DosPaths& paths, const std::string& exportDirectory);
  ~ExportFiles();
  ExportFiles(const ExportFiles&) = delete;
  ExportFiles& operator=(const ExportFiles&) = delete;

 private:
  // An earlier export's file, unnamed, let go of beside the run.
  struct PutAside {
    std::unique_ptr<RandomFile> file;
    std::string displayName;
    IoCode closed = 0;
  };
  void LetGo();

  const DosPaths& paths_;
  std::string directory_;
  std::vector<PutAside> aside_;
  std::thread letGo_;

 public:
  // Creates (or empties) all five, titles.txt first; a directory that does
  // not exist or cannot be written fails at the first with the runtime error.
  // An earlier export's big files are not emptied in place: their names get
  // new files at once and their old pages are freed on a thread of their own
  // while the run goes on.
  void Create();
  // Writes out and closes all five, once the old files are let go of.
  void Close();

  BufferedFileWriter titles;
  BufferedFileWriter issues;
  BufferedFileWriter artist;
  BufferedFileWriter errors;
  BufferedFileWriter authors;
};

}  // namespace norva
