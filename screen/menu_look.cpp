/*
 * Picks the system menus' colour set to suit the given screen.
 */
#include "screen/menu_look.h"

namespace norva {

MenuColours SystemMenuColours(const Screen& screen) { return kSystemMenuColours.For(screen); }

}  // namespace norva
