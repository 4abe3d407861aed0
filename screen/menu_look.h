// The colour sets of the system's full-screen menus (the database program's
// main menu, the program menu): one place for both displays.
#pragma once

#include "screen/colour_sets.h"
#include "screen/menu.h"
#include "screen/screen.h"

namespace norva {

inline constexpr MenuColours kMonoMenuColours = [] {
  MenuColours c;
  c.heading = Attr(kWhite, kLightGrey);
  c.body = Attr(kBlack, kLightGrey);
  c.highlight = Attr(kWhite, kBlack);
  c.marker = Attr(kWhite, kBlack);
  c.frame = Attr(kWhite, kLightGrey);
  c.hot = Attr(kWhite, kLightGrey);
  return c;
}();
// The colour set is the defaults of MenuColours.
inline constexpr ColourSetPair<MenuColours> kSystemMenuColours{MenuColours{}, kMonoMenuColours};

// Colour display: headings white on red, items light grey on red, the
// highlight white on blue with a cyan marker, bar and rule cyan on red.
// Monochrome: headings white on light grey, items black on light grey, the
// highlight and marker white on black, bar and rule white on light grey.
MenuColours SystemMenuColours(const Screen& screen);

}  // namespace norva
