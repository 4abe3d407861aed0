// The look the maintenance functions and the reports share: their dialog
// panels, their notices and the monochrome set of their framed menus.
#pragma once

#include <string>

#include "screen/attr.h"
#include "screen/menu.h"
#include "screen/screen.h"

namespace norva {

// White on blue; light grey on black on a monochrome display.
Attr DialogPanelAttr(const Screen& screen);

// A short message at the foot of the screen, taken down by any key. A warning
// beeps first and stands out (yellow on red, or reversed on a monochrome display).
void Notice(Screen& screen, const std::string& text, bool warn);

// The framed menu's colours on a monochrome display.
void SetMonochromeMenuColours(MenuColours& colours);

}  // namespace norva
