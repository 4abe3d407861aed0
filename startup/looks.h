// The start-up's colours for both displays.
#pragma once

#include "screen/attr.h"
#include "screen/colour_sets.h"

namespace norva {

struct StartupLooks {
  Attr pickBox;        // the condition grades and the printer list
  Attr pickHighlight;  // their current entry
  Attr converterBox;   // the converter's date warning
};

inline constexpr ColourSetPair<StartupLooks> kStartupLooks{
    .colour = {.pickBox = Attr(kYellow, kBlue),
               .pickHighlight = Attr(kBlue, kLightGrey),
               .converterBox = Attr(kCyan, kBlack)},
    .mono = {.pickBox = Attr(kLightGrey, kBlack),
             .pickHighlight = Attr(kBlack, kLightGrey),
             .converterBox = Attr(kLightGrey, kBlack)},
};

}  // namespace norva
