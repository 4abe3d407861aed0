#include "dbprog/dialog_look.h"

#include "screen/prompt.h"

namespace norva {

Attr DialogPanelAttr(const Screen& screen) {
  return screen.IsColour() ? Attr(kWhite, kBlue) : Attr(kLightGrey, kBlack);
}

void Notice(Screen& screen, const std::string& text, bool warn) {
  if (warn) screen.WarningBeep();
  const int col = (Screen::kCols - static_cast<int>(text.size())) / 2;
  const Attr warnAttr = screen.IsColour() ? Attr(kYellow, kRed) : Attr(kBlack, kLightGrey);
  MessageBoxWait(screen, col, screen.Rows() - 3, text, warn ? warnAttr : Attr(kLightGrey, kBlack),
                 1);
}

void SetMonochromeMenuColours(MenuColours& colours) {
  colours.heading = Attr(kWhite, kLightGrey);
  colours.body = Attr(kBlack, kLightGrey);
  colours.highlight = Attr(kWhite, kBlack);
  colours.marker = Attr(kWhite, kBlack);
  colours.frame = Attr(kWhite, kLightGrey);
  colours.hot = Attr(kWhite, kLightGrey);
}

}  // namespace norva
