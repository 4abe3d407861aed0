// The top line of the screens that offer help: "  F1 = HELP  " centred on
// row 1, in one place for every program.
#pragma once

#include <string_view>

#include "screen/attr.h"
#include "screen/screen.h"

namespace norva {

inline constexpr std::string_view kHelpKeyText = "  F1 = HELP  ";

inline void WriteHelpKeyLine(Screen& screen, Attr attr = Attr(kWhite, kBlue)) {
  screen.WriteCentred(1, kHelpKeyText, attr);
}

}  // namespace norva
