/*
 * Gives dialogs and notices their colours by looking up the set that suits the current display.
 */
#include "dbprog/dialog_look.h"

#include "dbprog/looks.h"
#include "screen/menu_look.h"
#include "screen/prompt.h"

namespace norva {

Attr DialogPanelAttr(const Screen& screen) { return kDbLooks.For(screen).dialogPanel; }

void Notice(Screen& screen, const std::string& text, bool warn) {
  if (warn) screen.WarningBeep();
  // Centres the text: 20 characters on 80 columns start at column 30.
  const int col = (Screen::kCols - static_cast<int>(text.size())) / 2;
  const Attr warnAttr = kDbLooks.For(screen).warning;
  MessageBoxWait(screen, col, screen.Rows() - 3, text, warn ? warnAttr : Attr(kLightGrey, kBlack),
                 1);
}

void SetMonochromeMenuColours(MenuColours& colours) { colours = kMonoMenuColours; }

}  // namespace norva
