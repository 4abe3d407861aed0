/*
 * Moves text files between disk and memory whole, and converts between text and lines. File calls
 * report codes, which are turned into exceptions; a missing file or path on reading is the one
 * failure returned as a plain false.
 */
#include "startup/text_file.h"

#include "store/runtime_error.h"

namespace norva {

namespace {

void Check(IoCode code, const std::string& op, const std::string& place) {
  if (code != 0) throw RuntimeError(code, op + " " + place);
}

}  // namespace

bool ReadWholeFile(FileSystem& fs, const std::string& path, std::string* text,
                   const std::string& place) {
  std::unique_ptr<RandomFile> file;
  IoCode code = fs.Open(path, OpenMode::kRead, &file);
  if (code == kErrFileNotFound || code == kErrPathNotFound) return false;
  Check(code, "open", place);
  uint64_t size = 0;
  Check(file->Size(&size), "read", place);
  text->assign(static_cast<size_t>(size), '\0');
  size_t got = 0;
  if (size > 0) Check(file->ReadAt(0, text->data(), text->size(), &got), "read", place);
  // Fewer bytes than the size taken just before count as an error, so no caller goes on with text
  // padded by zero bytes.
  if (got != text->size()) throw RuntimeError(kErrReadPastEnd, "read " + place);
  Check(file->Close(), "close", place);
  return true;
}

void ReplaceWholeFile(FileSystem& fs, const std::string& path, std::string_view text,
                      const std::string& place) {
  const std::string temp = path + ".$$$";
  std::unique_ptr<RandomFile> file;
  Check(fs.Create(temp, &file), "create", place);
  IoCode code = text.empty() ? 0 : file->WriteAt(0, text.data(), text.size());
  // Synced before the rename, or a crash could leave the final name on incomplete data. The file
  // is closed even after a failure, and the first error is the one reported.
  if (code == 0) code = file->Sync();
  IoCode closed = file->Close();
  if (code == 0) code = closed;
  if (code == 0) code = fs.Rename(temp, path);
  if (code != 0) {
    fs.Remove(temp);  // the old file is still whole; only the temporary goes
    throw RuntimeError(code, "write " + place);
  }
}

// A line end closes a line and opens none: "a\r\nb\n" gives a and b, without an empty third. One
// CR before the LF is dropped, and likewise one at the very end of the text.
std::vector<std::string> SplitTextLines(std::string_view text) {
  size_t eof = text.find('\x1a');
  if (eof != std::string_view::npos) text = text.substr(0, eof);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    size_t stop = end == std::string_view::npos ? text.size() : end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text.substr(start, stop - start));
    start = next;
  }
  return lines;
}

std::string JoinDosLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace norva
