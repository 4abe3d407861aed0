// The parallel printer ports LPT1 to LPT3 as settings of the installation.
//
// Each port is a target: a print command (a word without "/", e.g. "lpr" or
// "lpr -P office", or any text after a leading "|"), run without a shell
// with the printed text on its standard input; or a device or file path
// (containing "/"), to which the text is appended.
//
// Where the targets come from, later sources winning:
//   1. LPT1 = "lpr" when lpr is found on PATH; LPT2 and LPT3 unset;
//   2. the settings file PRINTERS.NRV in the program directory, lines
//      "LPT1=target" (DOS or Unix line ends; "#" starts a comment line);
//   3. the environment variables NORVA_LPT1 to NORVA_LPT3.
// An empty target means the port has nothing attached.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "help/help.h"
#include "store/fs.h"

namespace norva {

class Screen;

inline constexpr char kPrinterSettingsFile[] = "PRINTERS.NRV";

// What the platform can tell about a port, in the order of precedence of
// the fault classification.
enum class PrinterStatus {
  kReady,
  kPaperOut,  // a parallel device reporting paper out
  kOffLine,   // nothing attached, no such command or device, queue refusing
  kBusy,      // a parallel device reporting busy
  kIoError,   // not writable, or a device reporting an error
};

struct PrinterTarget {
  enum class Kind { kNone, kCommand, kPath };
  Kind kind = Kind::kNone;
  std::vector<std::string> argv;  // kCommand: program and arguments
  std::string path;               // kPath
};

// Parses a setting as described above; blanks around it are ignored.
PrinterTarget ParsePrinterTarget(std::string_view setting);

// A port opened for writing. Write errors and a failed close (a command
// ending with a non-zero status) throw RuntimeError.
class PrinterOutput {
 public:
  virtual ~PrinterOutput() = default;
  virtual void Write(std::string_view text) = 0;
  // Writes text followed by CR LF.
  void WriteLine(std::string_view text);
  virtual void Close() = 0;
};

// Tells the status of a target; tests replace it.
using PrinterProbe = std::function<PrinterStatus(const PrinterTarget&)>;
// The platform's answer: a command must be found on PATH (and, for lpr, its
// queue must accept jobs when lpstat can tell); a path must be writable or
// creatable; a parallel device is asked for its status lines.
PrinterStatus ProbePrinterTarget(FileSystem& fs, const PrinterTarget& target);

class PrinterPorts : public HelpPrinter {
 public:
  // Set up the port list: names, printerPort = 1, the targets from the
  // sources above. env: reads an environment variable (empty when unset).
  PrinterPorts(FileSystem& fs, const std::string& programDir,
               std::function<std::string(const std::string&)> env = nullptr);

  // Pick-list texts; underscores are shown as spaces.
  std::array<std::string, 3> printerPortNames{"LPT1_-_Printer_Port_1 ", "LPT2_-_Printer_Port_2 ",
                                              "LPT3_-_Printer_Port_3"};
  // The port chosen for printing, 1 to 3.
  uint8_t printerPort = 1;

  const PrinterTarget& target(int port) const { return targets_.at(port - 1); }
  void SetTarget(int port, const std::string& setting);
  // Replaces the status query (tests).
  void SetProbe(PrinterProbe probe) { probe_ = std::move(probe); }
  PrinterStatus Status(int port);
  // Opens a port for writing; RuntimeError when that fails.
  std::unique_ptr<PrinterOutput> Open(int port);

  // The help viewer prints on the first port.
  bool HelpPrinterReady() override;
  void HelpPrint(const std::vector<std::string>& lines) override;

  FileSystem& fs() { return fs_; }

 private:
  FileSystem& fs_;
  std::string programDir_;
  std::array<PrinterTarget, 3> targets_;
  PrinterProbe probe_;
};

// The dialog: a pick list of the three ports (Esc does not leave it);
// returns 1, 2 or 3. The caller stores it in printerPort.
int SelectPrinter(Screen& screen, Help& help, PrinterPorts& ports);

// 0 when the chosen port can take output; otherwise beeps, shows the fault's
// help topic (36 paper out, 37 off line, 38 busy, 39 other) and returns it.
int PrinterReady(Screen& screen, Help& help, PrinterPorts& ports);

// Opens "LPT" + printerPort for writing; RuntimeError on failure.
std::unique_ptr<PrinterOutput> OpenPrinter(PrinterPorts& ports);

}  // namespace norva
