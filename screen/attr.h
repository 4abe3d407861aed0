// Colours of the 16-colour text palette and the colour attribute of a cell.
#pragma once

#include <cstdint>

namespace norva {

enum Colour : uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

// Foreground on background, optionally blinking.
struct Attr {
  uint8_t fg = kLightGrey;
  uint8_t bg = kBlack;
  bool blink = false;

  constexpr Attr() = default;
  constexpr Attr(int f, int b, bool bl = false)
      : fg(static_cast<uint8_t>(f & 15)), bg(static_cast<uint8_t>(b & 15)), blink(bl) {}
  constexpr bool operator==(const Attr&) const = default;
};

// How a monochrome display renders an attribute: the four looks it can show
// (normal, bright, reverse, bright reverse) plus blinking. Returned as the
// canonical attribute of that look: 7/0, 15/0, 0/7, 15/7.
constexpr Attr MonoCanonical(Attr a) {
  bool reverse = (a.bg & 7) == kLightGrey || a.bg == kWhite ||
                 (a.bg != kBlack && a.bg != kDarkGrey && (a.fg & 7) == kBlack);
  bool bright = a.fg >= 8 && a.fg != kDarkGrey;
  if (reverse) return Attr(bright ? kWhite : kBlack, kLightGrey, a.blink);
  return Attr(bright ? kWhite : kLightGrey, kBlack, a.blink);
}

}  // namespace norva
