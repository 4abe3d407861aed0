#include "dbprog/report_output.h"

#include <algorithm>

#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "startup/printer.h"
#include "store/runtime_error.h"

namespace norva {
namespace {

constexpr size_t kFileBufferSize = 64 * 1024;

void CheckIo(IoCode code, const std::string& what) {
  if (code != 0) throw RuntimeError(code, what);
}

}  // namespace

ReportFileWriter::ReportFileWriter(FileSystem& fs, std::string hostPath, std::string displayName)
    : fs_(fs), displayName_(std::move(displayName)) {
  CheckIo(fs_.Create(hostPath, &file_), "create " + displayName_);
}

ReportFileWriter::~ReportFileWriter() {
  if (file_) file_->Close();
}

void ReportFileWriter::Line(std::string_view line) {
  buffer_ += line;
  buffer_ += "\r\n";
  if (buffer_.size() >= kFileBufferSize) Drain();
}

void ReportFileWriter::Drain() {
  if (buffer_.empty()) return;
  CheckIo(file_->WriteAt(offset_, buffer_.data(), buffer_.size()), "write " + displayName_);
  offset_ += buffer_.size();
  buffer_.clear();
}

void ReportFileWriter::Close() {
  if (!file_) return;
  Drain();
  IoCode code = file_->Close();
  file_.reset();
  CheckIo(code, "close " + displayName_);
}

ReportFileTarget CheckReportFileName(const DosPaths& paths, std::string_view typed) {
  ReportFileTarget t;
  t.hostPath = paths.Resolve(typed);
  FileSystem& fs = paths.fs();
  const size_t slash = t.hostPath.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string(".")
                          : slash == 0               ? std::string("/")
                                                     : t.hostPath.substr(0, slash);
  if (t.hostPath.empty() || slash + 1 == t.hostPath.size() || !fs.IsDirectory(dir)) {
    t.check = ReportFileCheck::kNoDirectory;
  } else if (fs.IsDirectory(t.hostPath)) {
    t.check = ReportFileCheck::kIsDirectory;
  } else if (fs.Exists(t.hostPath)) {
    t.check = ReportFileCheck::kExists;
  }
  return t;
}

void ViewReport(Screen& screen, std::string_view heading, const std::vector<std::string>& lines) {
  const int rows = screen.Rows();
  const int page = rows - 2;  // rows 2 .. rows-1 show the report
  const Attr bar = screen.IsColour() ? Attr(kBlack, kCyan) : Attr(kBlack, kLightGrey);
  const Attr text(kLightGrey, kBlack);
  Window win(screen, 1, 1, Screen::kCols, rows, 0, text);
  const int count = static_cast<int>(lines.size());
  const int lastTop = std::max(0, count - page);
  int top = 0;
  screen.SetCursorShape(CursorShape::kHidden);
  for (;;) {
    screen.Fill(1, 1, Screen::kCols, 1, ' ', bar);
    screen.Write(2, 1, heading, bar);
    const std::string where = "Lines " + std::to_string(count == 0 ? 0 : top + 1) + "-" +
                              std::to_string(std::min(count, top + page)) + " of " +
                              std::to_string(count);
    screen.Write(Screen::kCols - static_cast<int>(where.size()), 1, where, bar);
    screen.Fill(1, 2, Screen::kCols, rows - 1, ' ', text);
    for (int i = 0; i < page && top + i < count; ++i) {
      screen.Write(1, 2 + i, lines[static_cast<size_t>(top + i)], text);
    }
    screen.Fill(1, rows, Screen::kCols, rows, ' ', bar);
    screen.WriteCentred(rows, "Up/Down  PgUp/PgDn  Home/End  move      Esc  return", bar);
    const int k = key::MouseAsKey(screen.ReadKey());
    switch (k) {
      case key::kDown:
      case key::kMouseDown:
        top = std::min(lastTop, top + 1);
        break;
      case key::kUp:
      case key::kMouseUp:
        top = std::max(0, top - 1);
        break;
      case key::kPgDn:
      case key::kSpace:
        top = std::min(lastTop, top + page);
        break;
      case key::kPgUp:
        top = std::max(0, top - page);
        break;
      case key::kHome:
        top = 0;
        break;
      case key::kEnd:
        top = lastTop;
        break;
      case key::kEsc:
      case key::kEnter:
        return;
      default:
        break;
    }
  }
}

bool PrintReport(Screen& screen, Help& help, PrinterPorts& ports,
                 const std::vector<std::string>& lines) {
  if (PrinterReady(screen, help, ports) != 0) return false;
  std::unique_ptr<PrinterOutput> out = OpenPrinter(ports);
  for (const std::string& line : lines) out->WriteLine(line);
  out->Write("\f");
  out->Close();
  return true;
}

}  // namespace norva
