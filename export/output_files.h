// The five text files of one export, each written through its own buffer.
#pragma once

#include <string>
#include <string_view>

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

 private:
  const DosPaths& paths_;
  std::string directory_;

 public:
  // Creates (or empties) all five, titles.txt first; a directory that does
  // not exist or cannot be written fails at the first with the runtime error.
  void Create();
  // Writes out and closes all five.
  void Close();

  BufferedFileWriter titles;
  BufferedFileWriter issues;
  BufferedFileWriter artist;
  BufferedFileWriter errors;
  BufferedFileWriter authors;
};

}  // namespace norva
