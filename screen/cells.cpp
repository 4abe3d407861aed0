// Cells of the system (a byte of the PC character set and its colours) as
// ncurses cells, and back: colour pairs, monochrome attributes, glyphs or
// their stand-ins.
#include <algorithm>

#include "screen/cp437.h"
#include "screen/line_glyphs.h"
#include "screen/screen_impl.h"

namespace norva {
namespace {

// The DOS and ANSI palettes number their colours differently, so the table translates by name. DOS
// 12, light red, has base 12 & 7 = 4, which is COLOR_RED (1); with 16 colours it becomes 1 + 8 =
// 9.
constexpr short kDosToAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
short AnsiColour(int dos, bool bright16) {
  short base = kDosToAnsi[dos & 7];
  return static_cast<short>(bright16 && dos >= 8 ? base + 8 : base);
}

}  // namespace

// Returns the attribute bits and puts the colour pair in *pair. A monochrome display uses pair 0
// and shows its looks through reverse and bold alone.
attr_t Screen::Impl::CursesAttr(Attr a, short* pair) {
  *pair = 0;
  attr_t at = a.blink ? A_BLINK : A_NORMAL;
  if (!colour) {
    Attr m = MonoCanonical(a);
    if (m.bg == kLightGrey) at |= A_REVERSE;
    if (m.fg == kWhite) at |= A_BOLD;
    return at;
  }
  int fg = colours16 ? a.fg : (a.fg & 7);
  int bg = colours16 ? a.bg : (a.bg & 7);
  // With eight colours, bold stands for the bright half of the foreground: yellow 14 becomes
  // colour 6 plus bold. ReadCell reverses this.
  if (!colours16 && a.fg >= 8) at |= A_BOLD;
  int& p = pairOf[fg][bg];
  // A negative entry means the combination has no pair yet. Pairs are made on first use, and
  // attrOfPair records the colours so that ReadCell can find them from the number.
  if (p < 0) {
    int limit = std::min(COLOR_PAIRS, 256);
    if (nextPair < limit) {
      p = nextPair++;
      init_pair(static_cast<short>(p), AnsiColour(fg, colours16), AnsiColour(bg, colours16));
      attrOfPair[p] = Attr(fg, bg);
    } else {
      // p refers into pairOf, so the fallback to pair 1 is remembered for this combination.
      p = 1;  // out of pairs: the terminal cannot show more combinations
    }
  }
  *pair = static_cast<short>(p);
  return at;
}

chtype Screen::Impl::CursesChtypeAttr(Attr a) {
  short pair;
  attr_t at = CursesAttr(a, &pair);
  return static_cast<chtype>(at) | COLOR_PAIR(pair);
}

cchar_t Screen::Impl::MakeCell(unsigned char ch, Attr a) {
  short pair;
  attr_t at = CursesAttr(a, &pair);
  wchar_t w[2] = {L' ', 0};
  if (glyphs) {
    // A zero would end the wide string and leave the cell without a character, so it becomes a
    // blank.
    w[0] = ch == 0 ? L' ' : static_cast<wchar_t>(Cp437ToUnicode(ch));
  } else if (ch >= 32 && ch < 127) {
    w[0] = ch;
  } else if (chtype acs = AcsFor(ch); acs != 0) {
    w[0] = static_cast<wchar_t>(acs & A_CHARTEXT);
    at |= A_ALTCHARSET;
  } else {
    w[0] = static_cast<wchar_t>(Cp437ToAscii(ch));
  }
  cchar_t cc{};
  setcchar(&cc, w, at, pair, nullptr);
  return cc;
}

Cell Screen::Impl::ReadCell(const cchar_t& cc) const {
  wchar_t w[CCHARW_MAX + 1] = {};
  attr_t at = 0;
  short pair = 0;
  getcchar(&cc, w, &at, &pair, nullptr);
  Cell c;
  // Such a cell holds a line-drawing code, not a Unicode character, so it must be recognised
  // before the Unicode lookup.
  if (at & A_ALTCHARSET) {
    c.ch = FromAcs(w[0]);
  } else if (w[0] == 0) {
    c.ch = ' ';
  } else {
    int b = UnicodeToCp437(static_cast<char32_t>(w[0]));
    c.ch = b < 0 ? '?' : static_cast<unsigned char>(b);
  }
  bool blink = (at & A_BLINK) != 0;
  if (!colour) {
    // Gives the canonical look, not the colours first written: yellow on blue comes back as white
    // on black.
    bool rev = (at & A_REVERSE) != 0, bold = (at & A_BOLD) != 0;
    c.attr = rev ? Attr(bold ? kWhite : kBlack, kLightGrey, blink)
                 : Attr(bold ? kWhite : kLightGrey, kBlack, blink);
    return c;
  }
  Attr a = pair > 0 && pair < 256 ? attrOfPair[pair] : Attr(kLightGrey, kBlack);
  if (!colours16 && (at & A_BOLD)) a.fg = static_cast<uint8_t>(a.fg | 8);
  a.blink = blink;
  c.attr = a;
  return c;
}

}  // namespace norva
