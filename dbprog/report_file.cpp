// Report files: the typed name checked, the lines written as DOS text.
#include <cctype>
#include <string_view>

#include "dbprog/report_output.h"
#include "store/runtime_error.h"
#include "store/system_files.h"

namespace norva {
namespace {

// Lines gather up to about this much before a write.
constexpr size_t kFileBufferSize = 1024 * 1024;
// Whole text handed over in pieces of this size or more is written as it is.
constexpr size_t kDirectWriteFrom = 64 * 1024;
// The system's programs, which lie beside the help files.
constexpr std::string_view kProgramNames[] = {"norvaprg", "nvx_expo", "nvxconv3", "nvx_edit",
                                              "nvxmenu"};

void CheckIo(IoCode code, const std::string& what) {
  if (code != 0) throw RuntimeError(code, what);
}

}  // namespace

ReportFileWriter::ReportFileWriter(FileSystem& fs, std::string hostPath, std::string displayName)
    : fs_(fs),
      hostPath_(std::move(hostPath)),
      tempPath_(hostPath_ + ".new"),
      displayName_(std::move(displayName)) {
  // Never a file of the user's as the temporary one.
  for (int i = 1; fs_.Exists(tempPath_); ++i) tempPath_ = hostPath_ + ".new" + std::to_string(i);
  CheckIo(fs_.Create(tempPath_, &file_), "create " + displayName_);
  text_.reserve(kFileBufferSize + 4096);
  bulkEnding_ = "\r\n";
  fullAt_ = kFileBufferSize;
}

ReportFileWriter::~ReportFileWriter() {
  // Not closed: the report failed, and the file it was to replace stays.
  if (file_) {
    file_->Close();
    fs_.Remove(tempPath_);
  }
}

void ReportFileWriter::LineDone(size_t) {
  text_ += "\r\n";
  if (text_.size() >= kFileBufferSize) Drain();
  lineStart_ = text_.size();
}

void ReportFileWriter::Write(std::string_view text) {
  // A large piece (another thread's chunk) goes to the file as it is: a
  // copy into the buffer would cost the writing thread a pass over it.
  if (text.size() < kDirectWriteFrom && text_.size() + text.size() <= kFileBufferSize) {
    text_.append(text);
    lineStart_ = text_.size();
    return;
  }
  Drain();
  CheckIo(file_->WriteAt(offset_, text.data(), text.size()), "write " + displayName_);
  offset_ += text.size();
}

void ReportFileWriter::Drain() {
  lineStart_ = 0;
  if (text_.empty()) return;
  CheckIo(file_->WriteAt(offset_, text_.data(), text_.size()), "write " + displayName_);
  offset_ += text_.size();
  text_.clear();
}

void ReportFileWriter::Close() {
  if (!file_) return;
  Drain();
  IoCode code = file_->Close();
  file_.reset();
  if (code != 0) {
    fs_.Remove(tempPath_);
    CheckIo(code, "close " + displayName_);
  }
  // Renamed over an existing file, the new one would be written out to the
  // disk at once by some file systems (ext4 guards that pattern), which for
  // a long report costs more than writing it did. Swapping the two names
  // instead also leaves the name a whole file throughout; the old report
  // then lies under the temporary name.
  bool swapped = false;
  if (fs_.Exists(hostPath_) && !fs_.IsDirectory(hostPath_)) {
    code = fs_.Exchange(tempPath_, hostPath_);
    swapped = code == 0;
  } else {
    code = kIoNotOffered;
  }
  if (code == kIoNotOffered) code = fs_.Rename(tempPath_, hostPath_);
  if (code != 0) {
    fs_.Remove(tempPath_);
    CheckIo(code, "rename " + displayName_);
  }
  if (swapped) CheckIo(fs_.Remove(tempPath_), "remove " + displayName_);
}

ReportFileTarget CheckReportFileName(const DosPaths& paths, std::string_view typed) {
  ReportFileTarget t;
  t.hostPath = paths.Resolve(typed);
  FileSystem& fs = paths.fs();
  const size_t slash = t.hostPath.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string(".")
                          : slash == 0               ? std::string("/")
                                                     : t.hostPath.substr(0, slash);
  std::string leaf = slash == std::string::npos ? t.hostPath : t.hostPath.substr(slash + 1);
  for (char& c : leaf) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  bool reserved = (leaf.size() >= 4 && leaf.compare(leaf.size() - 4, 4, ".nrv") == 0) ||
                  leaf.rfind("norvaprg.", 0) == 0;
  for (std::string_view program : kProgramNames) reserved = reserved || leaf == program;
  reserved = reserved || IsSystemFile(fs, t.hostPath, paths.currentDirectory());
  if (reserved) {
    t.check = ReportFileCheck::kReserved;
  } else if (t.hostPath.empty() || slash + 1 == t.hostPath.size() || !fs.IsDirectory(dir)) {
    t.check = ReportFileCheck::kNoDirectory;
  } else if (fs.IsDirectory(t.hostPath)) {
    t.check = ReportFileCheck::kIsDirectory;
  } else if (fs.Exists(t.hostPath)) {
    t.check = ReportFileCheck::kExists;
  }
  return t;
}

}  // namespace norva
