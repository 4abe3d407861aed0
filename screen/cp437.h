// The PC character set (code page 437) and its Unicode glyphs. Every text and
// file of the system is bytes of this set; the screen shows each byte as its
// glyph, the control range 1-31 included (the glyphs a text screen shows).
#pragma once

#include <string>
#include <string_view>

namespace norva {

// The glyph of a byte. Byte 0 shows as a blank.
char32_t Cp437ToUnicode(unsigned char byte);

// The byte whose glyph is c, or -1 when the set has none. Plain ASCII maps to
// itself; the control glyphs map back to 1-31, and the control characters
// 1-31 themselves map to their own bytes too.
int UnicodeToCp437(char32_t c);

// Whole texts. Bytes/characters without a counterpart become '?'.
std::string Cp437ToUtf8(std::string_view cp437);
std::string Utf8ToCp437(std::string_view utf8);

// A stand-in of plain ASCII for a byte, used where the terminal cannot show
// the glyph: frames as '+', '-', '|', shades as '#', and so on.
char Cp437ToAscii(unsigned char byte);

}  // namespace norva
