#include "store/buffered_writer.h"

#include "store/runtime_error.h"

namespace norva {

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

void BufferedFileWriter::Create() {
  if (file_) Close();
  std::unique_ptr<RandomFile> f;
  Check(fs_->Create(hostPath_, &f), "create");
  file_ = std::move(f);
  buffer_.clear();
  buffer_.reserve(bufferBytes_);
  offset_ = 0;
}

void BufferedFileWriter::Write(std::string_view bytes) {
  if (!file_) Check(kErrFileNotOpen, "write");
  buffer_.append(bytes);
  if (buffer_.size() >= bufferBytes_) Flush();
}

void BufferedFileWriter::WriteLine(std::string_view line) {
  if (!file_) Check(kErrFileNotOpen, "write");
  buffer_.append(line);
  buffer_.append("\r\n");
  if (buffer_.size() >= bufferBytes_) Flush();
}

void BufferedFileWriter::Flush() {
  if (!file_) Check(kErrFileNotOpen, "write");
  if (buffer_.empty()) return;
  Check(file_->WriteAt(offset_, buffer_.data(), buffer_.size()), "write");
  offset_ += buffer_.size();
  buffer_.clear();
}

void BufferedFileWriter::Close() {
  if (!file_) return;
  Flush();
  IoCode code = file_->Close();
  file_.reset();
  Check(code, "close");
}

}  // namespace norva
