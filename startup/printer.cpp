// The printer dialog and the readiness test; the ports themselves are in
// printer_ports.cpp.
#include "startup/printer.h"

#include "help/topics.h"
#include "screen/menu.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "startup/looks.h"

namespace norva {

int SelectPrinter(Screen& screen, Help& help, PrinterPorts& ports) {
  HelpTopicScope topic(help, kTopicSelectPrinter);
  const int m = screen.Rows() / 2;
  const StartupLooks& looks = kStartupLooks.For(screen);
  const Attr attr = looks.pickBox;
  Window window(screen, 26, m - 3, 51, m + 1, 6, attr);
  screen.Write(31, m - 3, " Select Printer ", Attr(kYellow, kBlack));
  ChoiceList list;
  // The names are joined and split at their blanks, so the trailing blank
  // of the first two separates entries and is not part of them.
  list.items = SplitChoiceText(
      ports.printerPortNames[0] + ports.printerPortNames[1] + ports.printerPortNames[2], nullptr);
  list.col = 28;
  list.row = m - 2;
  list.vertical = true;
  list.start = 1;
  list.escCancels = false;
  list.normal = attr;
  list.highlight = looks.pickHighlight;
  int choice = 0;
  while (choice < 1 || choice > 3) choice = RunChoiceList(screen, list);
  return choice;
}

namespace {

int FaultTopic(PrinterStatus s) {
  switch (s) {
    case PrinterStatus::kReady:
      return 0;
    case PrinterStatus::kPaperOut:
      return kTopicPrinterPaperOut;
    case PrinterStatus::kOffLine:
      return kTopicPrinterOffLine;
    case PrinterStatus::kBusy:
      return kTopicPrinterBusy;
    case PrinterStatus::kIoError:
      return kTopicPrinterError;
  }
  return kTopicPrinterError;
}

}  // namespace

int PrinterReady(Screen& screen, Help& help, PrinterPorts& ports) {
  const int port = ports.printerPort;
  PrinterStatus s = ports.Status(port);
  int fault = 0;
  if (s == PrinterStatus::kReady) {
    screen.Delay(9);
  } else if (s == PrinterStatus::kBusy) {
    screen.Delay(1000);
    if (ports.Status(port) != PrinterStatus::kReady) fault = kTopicPrinterBusy;
  } else {
    fault = FaultTopic(s);
  }
  s = ports.Status(port);
  if (s == PrinterStatus::kReady) return 0;
  // Busy at first, ready a second later and not ready now: the last answer
  // names the fault, so that a printer that is not ready never passes.
  if (fault == 0) fault = FaultTopic(s);
  screen.WarningBeep();
  help.ShowTopic(static_cast<HelpTopicNumber>(fault));
  return fault;
}

std::unique_ptr<PrinterOutput> OpenPrinter(PrinterPorts& ports) {
  return ports.Open(ports.printerPort);
}

}  // namespace norva
