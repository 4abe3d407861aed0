/*
 * Converts text between code page 437 and UTF-8, and gives a plain ASCII replacement for bytes
 * that cannot be shown as glyphs. Byte to glyph is a direct index into two constant tables; glyph
 * to byte is a binary search in a sorted table built from those two on first use. The whole-text
 * functions work one character at a time through the single-character ones, so a change to a table
 * shows up in both directions.
 */
#include "screen/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace norva {
namespace {

// Glyphs of bytes 0-31 and 127-255; 32-126 are ASCII.
constexpr char32_t kLow[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                               0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                               0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                               0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
// Indexed by byte - 127, so byte 130 is entry 3, 0x00E9.
constexpr char32_t kHigh[129] = {
    0x2302,  // 127
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

using Pair = std::pair<char32_t, unsigned char>;

// Glyph -> byte for the glyphs outside ASCII, sorted for binary search, with
// a few look-alikes typed on today's keyboards (beta for sharp s, micro...).
const std::array<Pair, 32 + 129 + 3>& ReverseTable() {
  // Built once, on the first call; later calls only return the reference.
  static const auto table = [] {
    std::array<Pair, 32 + 129 + 3> t{};
    size_t n = 0;
    // Starts at 1 because byte 0 shares the blank with byte 32, and a blank must map back to 32.
    // The 31 entries here, 129 below and 4 look-alikes fill the 164 places exactly, so another
    // look-alike needs a larger array.
    for (int b = 1; b < 32; ++b) t[n++] = {kLow[b], static_cast<unsigned char>(b)};
    for (int b = 127; b < 256; ++b) t[n++] = {kHigh[b - 127], static_cast<unsigned char>(b)};
    t[n++] = {0x03B2, 225};  // beta
    t[n++] = {0x2126, 234};  // ohm sign
    t[n++] = {0x2205, 237};  // empty set
    t[n++] = {0x2208, 238};  // element of
    std::sort(t.begin(), t.begin() + static_cast<long>(n));
    return t;
  }();
  return table;
}

// Picks the shortest UTF-8 form by range. The line glyph 0x2500 of byte 196 takes the three-byte
// branch and becomes E2 94 80.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

char32_t Cp437ToUnicode(unsigned char byte) {
  if (byte < 32) return kLow[byte];
  if (byte < 127) return byte;
  return kHigh[byte - 127];
}

int UnicodeToCp437(char32_t c) {
  // ASCII and the control characters are answered here and are not in the table. 127 is left out,
  // since its byte shows the glyph 0x2302.
  if (c < 127) return static_cast<int>(c);
  const auto& t = ReverseTable();
  // The comparison looks at the glyph alone, so the 0 in the search key plays no part.
  auto it = std::lower_bound(t.begin(), t.end(), Pair{c, 0},
                             [](const Pair& a, const Pair& b) { return a.first < b.first; });
  if (it != t.end() && it->first == c) return it->second;
  return -1;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  // An estimate only: accented letters take two bytes, frame glyphs three.
  out.reserve(cp437.size() * 2);
  for (char ch : cp437) AppendUtf8(out, Cp437ToUnicode(static_cast<unsigned char>(ch)));
  return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    auto b = static_cast<unsigned char>(utf8[i]);
    char32_t c;
    size_t len;
    // The lead byte gives the sequence length and the top bits of the character. C3 A9 starts with
    // 3, then (3 << 6) | 0x29 gives 0xE9, which is byte 130.
    if (b < 0x80) {
      c = b, len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F, len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F, len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07, len = 4;
    } else {
      out += '?';
      ++i;
      continue;
    }
    if (i + len > utf8.size()) {
      out += '?';
      break;
    }
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      auto cb = static_cast<unsigned char>(utf8[i + k]);
      if ((cb & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (cb & 0x3F);
    }
    // After a broken sequence only the lead byte is skipped, so the bytes behind it are read
    // afresh: E2 41 42 gives "?AB".
    i += ok ? len : 1;
    int byte = ok ? UnicodeToCp437(c) : -1;
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

char Cp437ToAscii(unsigned char byte) {
  if (byte >= 32 && byte < 127) return static_cast<char>(byte);
  static constexpr char kAccentFree[] =
      "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>";  // 128-175
  if (byte >= 128 && byte < 176) return kAccentFree[byte - 128];
  if (byte >= 176 && byte <= 178) return '#';
  // The straight lines must be tested before the range 180-218 below, which would turn 186, 196
  // and 205 into '+'.
  if (byte == 179 || byte == 186) return '|';
  if (byte == 196 || byte == 205) return '-';
  if (byte >= 180 && byte <= 218) return '+';
  if (byte >= 219 && byte <= 223) return '#';
  switch (byte) {
    case 16:
      return '>';
    case 17:
      return '<';
    case 24:
    case 30:
      return '^';
    case 25:
    case 31:
      return 'v';
    case 26:
      return '>';
    case 27:
      return '<';
    case 7:
    case 249:
    case 250:
    case 254:
      return 'o';
    case 225:
      return 'B';
    case 241:
      return '+';
    case 246:
      return '/';
    case 248:
      return 'o';
    default:
      return byte == 0 || byte == 255 ? ' ' : '?';
  }
}

}  // namespace norva
