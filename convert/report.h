// The texts of the converter's run: its progress lines and the closing
// report with the comparison of the figures before and after.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "convert/conversion.h"

namespace norva {

// text right-aligned in a field of width characters (longer text stays whole).
std::string RightAligned(std::string_view text, size_t width);
// A money amount with two decimals, right-aligned in width.
std::string Money(double amount, size_t width);

// The start of a step's line, before the step runs ("Done" follows it).
std::string StepLine(std::string_view text);  // "Creating \"TITLE1.NRV\"..." and the like
std::string PointerStepLine();
// "Converting \"" right-aligned in 21, the name, "\"...".
std::string TitleLine(std::string_view name);
inline constexpr char kDone[] = "Done";

// From the empty line after the last step to the comparison table and the
// notes on the figures that follow it.
std::vector<std::string> ClosingLines(const ConversionFigures& figures);
// The two lines after the beeps (preceded by two empty lines).
std::vector<std::string> FinalLines();

}  // namespace norva
