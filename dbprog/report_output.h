// Where a report goes: the scrolling viewer, the printer port or a text
// file. The lines come from the generators of report_lines.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbprog/report_lines.h"
#include "store/dos_path.h"
#include "store/fs.h"

namespace norva {

class Screen;
class Help;
class PrinterPorts;

// A DOS text file (CR LF after every line) written through a buffer in
// large pieces; every failure raises RuntimeError naming displayName. The
// lines go to a new file beside the target, which replaces the target only
// when complete, so a failed report leaves an existing file as it was.
class ReportFileWriter : public ReportOut {
 public:
  ReportFileWriter(FileSystem& fs, std::string hostPath, std::string displayName);
  ~ReportFileWriter();
  ReportFileWriter(const ReportFileWriter&) = delete;
  ReportFileWriter& operator=(const ReportFileWriter&) = delete;

  using ReportOut::Line;
  std::string_view Ending() const override { return "\r\n"; }
  void Write(std::string_view text) override;
  // Writes what is buffered, closes and puts the file in place; errors are
  // raised here.
  void Close();
  LineSink Sink() {
    return [this](std::string_view line) { Line(line); };
  }

 private:
  void LineDone(size_t start) override;
  void Full() override { Drain(); }
  void Drain();
  FileSystem& fs_;
  std::string hostPath_;
  std::string tempPath_;
  std::string displayName_;
  std::unique_ptr<RandomFile> file_;
  uint64_t offset_ = 0;
};

// Where a file name the user typed leads (DOS-style or a Linux path; a bare
// name lies in the current directory). The system's own files (every
// "*.NRV", the help files "norvaprg.*" and the programs) are never report
// targets, so a mistyped name cannot overwrite the inventory or a program.
enum class ReportFileCheck { kNew, kExists, kNoDirectory, kIsDirectory, kReserved };
struct ReportFileTarget {
  std::string hostPath;
  ReportFileCheck check = ReportFileCheck::kNew;
};
ReportFileTarget CheckReportFileName(const DosPaths& paths, std::string_view typed);

// Shows the lines in a full-screen window that scrolls with the cursor keys,
// Page Up/Down, Home and End, until Esc (or Enter). heading names the report
// on the top row.
void ViewReport(Screen& screen, std::string_view heading, const std::vector<std::string>& lines);

// Sends the lines to the chosen printer port, a form feed after the last.
// Returns false (nothing printed) when the printer is not ready; the fault
// has then been shown.
bool PrintReport(Screen& screen, Help& help, PrinterPorts& ports,
                 const std::vector<std::string>& lines);

}  // namespace norva
