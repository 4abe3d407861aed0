/*
 * Maps bytes of the PC character set to curses line-drawing characters and maps shown ones back.
 * The two switches must be kept in step: what AcsFor can put on the screen, FromAcs has to
 * recognise by its alternate-set letter. The way there merges several bytes into one symbol, so
 * the way back yields one byte per symbol, not always the one written.
 */
#include "screen/line_glyphs.h"

namespace norva {

// The line-drawing stand-ins of the PC character set where the terminal has
// no glyphs (double lines become single ones).
chtype AcsFor(unsigned char b) {
  // The ACS_ names are entries of a table that curses fills when it starts, so calling this before
  // initscr gives no usable characters.
  switch (b) {
    case 218:
    case 201:
    case 213:
    case 214:
      return ACS_ULCORNER;
    case 191:
    case 187:
    case 184:
    case 183:
      return ACS_URCORNER;
    case 192:
    case 200:
    case 212:
    case 211:
      return ACS_LLCORNER;
    case 217:
    case 188:
    case 190:
    case 189:
      return ACS_LRCORNER;
    case 196:
    case 205:
      return ACS_HLINE;
    case 179:
    case 186:
      return ACS_VLINE;
    case 195:
    case 204:
    case 198:
    case 199:
      return ACS_LTEE;
    case 180:
    case 185:
    case 181:
    case 182:
      return ACS_RTEE;
    case 193:
    case 202:
    case 207:
    case 208:
      return ACS_BTEE;
    case 194:
    case 203:
    case 209:
    case 210:
      return ACS_TTEE;
    case 197:
    case 206:
    case 215:
    case 216:
      return ACS_PLUS;
    case 176:
      return ACS_BOARD;
    case 177:
    case 178:
      return ACS_CKBOARD;
    case 219:
    case 221:
    case 222:
      return ACS_BLOCK;
    case 220:
      return ACS_S9;
    case 223:
      return ACS_S1;
    case 16:
      return ACS_RARROW;
    case 17:
      return ACS_LARROW;
    case 24:
    case 30:
      return ACS_UARROW;
    case 25:
    case 31:
      return ACS_DARROW;
    case 7:
    case 249:
    case 250:
    case 254:
      return ACS_BULLET;
    case 248:
      return ACS_DEGREE;
    case 241:
      return ACS_PLMINUS;
    case 243:
      return ACS_LEQUAL;
    case 242:
      return ACS_GEQUAL;
    case 227:
      return ACS_PI;
    case 156:
      return ACS_STERLING;
    default:
      return 0;
  }
}

// Byte 201 is shown as ACS_ULCORNER, whose letter is l, and comes back as 218, the single-line
// corner.
unsigned char FromAcs(wchar_t c) {
  switch (c) {
    case 'l':
      return 218;
    case 'k':
      return 191;
    case 'm':
      return 192;
    case 'j':
      return 217;
    case 'q':
      return 196;
    case 'x':
      return 179;
    case 't':
      return 195;
    case 'u':
      return 180;
    case 'v':
      return 193;
    case 'w':
      return 194;
    case 'n':
      return 197;
    case 'h':
      return 176;
    case 'a':
      return 177;
    case '0':
      return 219;
    case 's':
      return 220;
    case 'o':
      return 223;
    case '+':
      return 16;
    case ',':
      return 17;
    case '-':
      return 24;
    case '.':
      return 25;
    case '~':
      return 254;
    case 'f':
      return 248;
    case 'g':
      return 241;
    case 'y':
      return 243;
    case 'z':
      return 242;
    case '{':
      return 227;
    case '}':
      return 156;
    default:
      return '?';
  }
}

}  // namespace norva
