// The line-drawing stand-ins of the PC character set where the terminal
// shows no glyphs of it (a locale without UTF-8): the terminal's alternate
// character set, and back when a shown cell is read. Inside of the screen
// layer.
#pragma once

#include <curses.h>

namespace norva {

// The alternate-set character of a byte (double lines become single ones);
// 0 when it has none.
chtype AcsFor(unsigned char b);
// The byte of a shown alternate-set character; '?' when unknown.
unsigned char FromAcs(wchar_t c);

}  // namespace norva
