// A file written front to back through one buffer, on the FileSystem: many
// small appends cost one write call per buffer-full, not one per append.
// Every failure throws RuntimeError "Runtime error N at <op> <file>".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "store/fs.h"

namespace norva {

class BufferedFileWriter {
 public:
  static constexpr size_t kDefaultBufferBytes = 64 * 1024;

  // Does nothing until Create.
  BufferedFileWriter(FileSystem& fs, std::string hostPath, std::string displayName,
                     size_t bufferBytes = kDefaultBufferBytes);
  // Closes without reporting; call Close() to have errors thrown.
  ~BufferedFileWriter();
  BufferedFileWriter(const BufferedFileWriter&) = delete;
  BufferedFileWriter& operator=(const BufferedFileWriter&) = delete;

  // Creates the file, or empties an existing one.
  void Create();
  void Write(std::string_view bytes);
  // The bytes, then CR LF.
  void WriteLine(std::string_view line = {});
  // Sends the buffer to the file.
  void Flush();
  // Flush, then close.
  void Close();

  bool isOpen() const { return file_ != nullptr; }
  // Bytes written so far, the buffered ones included.
  uint64_t size() const { return offset_ + buffer_.size(); }
  const std::string& displayName() const { return displayName_; }

 private:
  void Check(IoCode code, const char* op) const;

  FileSystem* fs_;
  std::string hostPath_;
  std::string displayName_;
  size_t bufferBytes_;
  std::unique_ptr<RandomFile> file_;
  std::string buffer_;
  uint64_t offset_ = 0;
};

}  // namespace norva
