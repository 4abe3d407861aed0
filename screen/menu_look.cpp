#include "screen/menu_look.h"

namespace norva {

MenuColours SystemMenuColours(const Screen& screen) {
  MenuColours colours;  // the colour set is the defaults
  if (!screen.IsColour()) {
    colours.heading = Attr(kWhite, kLightGrey);
    colours.body = Attr(kBlack, kLightGrey);
    colours.highlight = Attr(kWhite, kBlack);
    colours.marker = Attr(kWhite, kBlack);
    colours.frame = Attr(kWhite, kLightGrey);
    colours.hot = Attr(kWhite, kLightGrey);
  }
  return colours;
}

}  // namespace norva
