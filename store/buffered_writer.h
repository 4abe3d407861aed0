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

  // Creates the file, or empties an existing one. Given `old`, an existing
  // file may instead be put aside there, whole, for the caller to close
  // (FileSystem::Recreate).
  void Create(std::unique_ptr<RandomFile>* old = nullptr);
  void Write(std::string_view bytes);
  // The bytes, then CR LF.
  void WriteLine(std::string_view line = {});
  // Room for kReserveBytes at the end of the buffer, for a row formatted in
  // place; Commit hands back where it ended. Nothing else is called on the
  // writer in between.
  static constexpr size_t kReserveBytes = 4096;
  char* Reserve();
  void Commit(char* end);
  // Sends the buffer to the file.
  void Flush();
  // Flush, then close.
  void Close();

  bool isOpen() const { return file_ != nullptr; }
  // Bytes written so far, the buffered ones included.
  uint64_t size() const { return offset_ + used_; }
  const std::string& displayName() const { return displayName_; }

 private:
  void Check(IoCode code, const char* op) const;
  void Append(const char* bytes, size_t n);

  FileSystem* fs_;
  std::string hostPath_;
  std::string displayName_;
  size_t bufferBytes_;
  std::unique_ptr<RandomFile> file_;
  // bufferBytes_ + kReserveBytes, not cleared: rows are written straight in.
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  uint64_t offset_ = 0;
};

}  // namespace norva
