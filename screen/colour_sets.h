// A program's colours come as one set of named looks in two forms, one for
// a colour display and one for a monochrome display, written side by side
// once; the display picks the form:
//
//   struct Looks { Attr box, warning; };
//   inline constexpr ColourSetPair<Looks> kLooks{
//       .colour = {.box = Attr(kYellow, kBlue), .warning = Attr(kYellow, kRed)},
//       .mono = {.box = Attr(kLightGrey, kBlack), .warning = Attr(kBlack, kLightGrey)}};
//   screen.Write(1, 1, "text", kLooks.For(screen).box);
#pragma once

#include "screen/screen.h"

namespace norva {

template <typename Set>
struct ColourSetPair {
  Set colour;
  Set mono;
  // The form for the screen's display, which stays what it is while the
  // screen lives.
  constexpr const Set& For(const Screen& screen) const {
    return screen.IsColour() ? colour : mono;
  }
};

}  // namespace norva
