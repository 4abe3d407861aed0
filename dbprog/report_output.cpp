/*
 * Shows finished report lines in a full-screen scrolling viewer or sends them to a printer port.
 * Both functions take the complete list of lines and leave it unchanged. The viewer redraws
 * everything for each key read, and its only scroll state is the index of the top line.
 */
#include "dbprog/report_output.h"

#include <algorithm>

#include "dbprog/looks.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "startup/printer.h"
#include "store/runtime_error.h"

namespace norva {

void ViewReport(Screen& screen, std::string_view heading, const std::vector<std::string>& lines) {
  const int rows = screen.Rows();
  const int page = rows - 2;  // rows 2 .. rows-1 show the report
  const Attr bar = kDbLooks.For(screen).reportBar;
  const Attr text(kLightGrey, kBlack);
  Window win(screen, 1, 1, Screen::kCols, rows, 0, text);
  const int count = static_cast<int>(lines.size());
  // The largest top index that still fills the page: 100 lines on a page of 23 give 77. A report
  // shorter than the page gives 0, so it cannot scroll.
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
    // Blanks the page first, since a shorter line would leave the end of the previous one showing.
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
  // Ejects the last page, which is rarely full.
  out->Write("\f");
  out->Close();
  return true;
}

}  // namespace norva
