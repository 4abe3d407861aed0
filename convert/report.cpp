/*
 * Builds the text the converter shows while it works and when it is done. Nothing here writes to
 * the screen: each function returns finished strings. Amounts and step messages get their padding
 * from one right-aligning helper, and the closing report sets recorded, converted and found totals
 * side by side.
 */
#include "convert/report.h"

#include <cmath>
#include <cstdio>

#include "startup/startup.h"

namespace norva {
namespace {

bool SameMoney(double a, double b) { return std::llround(a * 100) == std::llround(b * 100); }

}  // namespace

// The width is a minimum: longer text comes back whole, never cut.
std::string RightAligned(std::string_view text, size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

std::string Money(double amount, size_t width) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", amount);
  return RightAligned(buf, width);
}

std::string StepLine(std::string_view text) { return RightAligned(text, 35); }

std::string PointerStepLine() { return RightAligned("Updating \"NVX_PNTR.NRV\"...", 37); }

// Only the lead is padded, 12 characters to 21, so every name starts in the same column whatever
// its length.
std::string TitleLine(std::string_view name) {
  return RightAligned("Converting \"", 21) + std::string(name) + "\"...";
}

std::vector<std::string> ClosingLines(const ConversionFigures& f) {
  // The left figures take 9 columns, the count directly and the amounts as "$" plus 8, so the
  // labels line up until a figure outgrows that.
  std::vector<std::string> lines = {
      "",
      std::string("Conversion process complete...now load ") + kSystemName + " v3.00",
      "",
      "",
      "",
      "***The following figures SHOULD match with your old version's statistics",
      "screen. If not, delete the files MAIN_1, and MAIN_2, run the restructuring",
      "utility in your old pre-v3.00 NVX, copy NVX_PNTR.V2 back to NVX_PNTR.NRV",
      "and then re-run this converter.",
      std::string("If problems remain, contact the supplier of your ") + kSystemName + ".",
      "",
      "BEFORE v3.00" + RightAligned("v3.00 STATS", 27),
      "============" + RightAligned("===========", 27),
      RightAligned(std::to_string(f.recorded.copies), 9) +
          " = Total base count = " + RightAligned(std::to_string(f.converted.copies), 2),
      "$" + Money(f.recorded.value, 8) + " = Total base value = $" + Money(f.converted.value, 3),
      "$" + Money(f.recorded.cost, 8) + " = Total base cost  = $" + Money(f.converted.cost, 3),
  };
  // What MAIN.NRV held for the titles, beside what TITLESV2.NRV recorded
  // for them: the old files need not agree, and the user should know.
  lines.push_back("");
  lines.push_back("Entries found in MAIN.NRV: " + std::to_string(f.found.copies) +
                  " copies, value $" + Money(f.found.value, 0) + ", cost $" +
                  Money(f.found.cost, 0));
  // Copies must match exactly, money to the cent. The converted totals play no part in this test.
  if (f.found.copies != f.recorded.copies || !SameMoney(f.found.value, f.recorded.value) ||
      !SameMoney(f.found.cost, f.recorded.cost)) {
    lines.push_back("TITLESV2.NRV records other figures than MAIN.NRV holds for its titles;");
    lines.push_back("every entry found in MAIN.NRV was converted.");
  }
  // Independent of the notice above: either can appear without the other.
  if (f.strayEntries > 0) {
    lines.push_back("MAIN.NRV holds entries of titles not converted (deleted or without copies): " +
                    std::to_string(f.strayEntries));
  }
  return lines;
}

std::vector<std::string> FinalLines() {
  return {"", "", "You may delete the files MAIN.NRV, TITLESV2.NRV when you have",
          "tested out the integrity of the new file format..."};
}

}  // namespace norva
