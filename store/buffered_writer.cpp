/*
 * Collects appended bytes in memory and writes them at a running offset. Append copies and flushes
 * whenever the buffer fills, while Reserve and Commit let a caller format straight into the same
 * buffer. Create must come first and Close last, since the destructor closes without flushing.
 */
#include "store/buffered_writer.h"

#include <algorithm>
#include <cstring>

#include "store/runtime_error.h"

namespace norva {

// A buffer size of 0 becomes 1, as Append could never make progress with no room.
BufferedFileWriter::BufferedFileWriter(FileSystem& fs, std::string hostPath,
                                       std::string displayName, size_t bufferBytes)
    : fs_(&fs),
      hostPath_(std::move(hostPath)),
      displayName_(std::move(displayName)),
      bufferBytes_(bufferBytes == 0 ? 1 : bufferBytes) {}

BufferedFileWriter::~BufferedFileWriter() {
  if (file_) file_->Close();
}

void BufferedFileWriter::Check(IoCode code, const char* op) const {
  if (code != 0) throw RuntimeError(code, std::string(op) + " " + displayName_);
}

void BufferedFileWriter::Create(std::unique_ptr<RandomFile>* old) {
  if (file_) Close();
  std::unique_ptr<RandomFile> f;
  Check(old ? fs_->Recreate(hostPath_, &f, old) : fs_->Create(hostPath_, &f), "create");
  file_ = std::move(f);
  // Pages of the buffer never written to cost no memory.
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(bufferBytes_ + kReserveBytes);
  used_ = 0;
  offset_ = 0;
}

void BufferedFileWriter::Append(const char* bytes, size_t n) {
  if (!file_) Check(kErrFileNotOpen, "write");
  while (n > 0) {
    // With a 10-byte buffer holding 8, an append of 5 copies 2, flushes, then copies the other 3.
    const size_t take = std::min(n, bufferBytes_ - std::min(used_, bufferBytes_));
    std::memcpy(buffer_.get() + used_, bytes, take);
    used_ += take;
    bytes += take;
    n -= take;
    if (used_ >= bufferBytes_) Flush();
  }
}

void BufferedFileWriter::Write(std::string_view bytes) { Append(bytes.data(), bytes.size()); }

void BufferedFileWriter::WriteLine(std::string_view line) {
  Append(line.data(), line.size());
  Append("\r\n", 2);
}

char* BufferedFileWriter::Reserve() {
  if (!file_) Check(kErrFileNotOpen, "write");
  // The buffer holds kReserveBytes beyond bufferBytes_, and a flush follows
  // each commit that reaches bufferBytes_: there is always room.
  return buffer_.get() + used_;
}

void BufferedFileWriter::Commit(char* end) {
  used_ = static_cast<size_t>(end - buffer_.get());
  if (used_ >= bufferBytes_) Flush();
}

void BufferedFileWriter::Flush() {
  if (!file_) Check(kErrFileNotOpen, "write");
  if (used_ == 0) return;
  // If the write throws, used_ and offset_ stay as they were, so the bytes are still buffered.
  Check(file_->WriteAt(offset_, buffer_.get(), used_), "write");
  offset_ += used_;
  used_ = 0;
}

void BufferedFileWriter::Close() {
  if (!file_) return;
  Flush();
  IoCode code = file_->Close();
  // Dropped before the check, so that a failed close is not repeated by the destructor.
  file_.reset();
  Check(code, "close");
}

}  // namespace norva
