/*
 * Turns the front of a byte buffer into one key, mouse report or refusal, and says how many bytes
 * it took. DecodeKey sorts by the first byte: ESC goes to Escape, which weighs the key table
 * against mouse reports and unnamed control sequences, and bytes above ASCII go through UTF-8 to
 * the PC character set. Nothing is kept between calls, so the caller drops the used bytes and
 * calls again. A default DecodedKey means incomplete with 0 bytes used; with bytes in the buffer
 * it is returned only while more may follow.
 */
#include "screen/key_decode.h"

#include <algorithm>

#include "screen/cp437.h"
#include "screen/keys.h"

namespace norva {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ESC [ < b ; x ; y M|m. *done false while it may still be one.
bool SgrMouse(std::string_view b, MouseReport* m, size_t* used, bool* done) {
  *done = false;
  size_t i = 3;
  int v[3] = {0, 0, 0};
  // At most six digits are read per number, so v cannot overflow; a seventh fails the separator
  // test below. "\033[<0;12;5M" gives button 0, column 12, row 5 and 10 bytes used.
  for (int n = 0; n < 3; ++n) {
    size_t start = i;
    while (i < b.size() && IsDigit(b[i]) && i - start < 6) v[n] = v[n] * 10 + (b[i++] - '0');
    // Tested before the empty-number case, so a report that stops right after a separator counts
    // as cut short, not as malformed.
    if (i == b.size()) return true;  // cut short
    if (i == start) return false;
    char want = n < 2 ? ';' : 'M';
    if (b[i] != want && !(n == 2 && b[i] == 'm')) return false;
    ++i;
  }
  m->button = v[0];
  m->col = v[1];
  m->row = v[2];
  m->release = b[i - 1] == 'm';
  *used = i;
  *done = true;
  return true;
}

// The UTF-8 sequence at the start: its length, 0 when invalid, -1 when cut
// short.
int Utf8At(std::string_view b, char32_t* c) {
  auto u = static_cast<unsigned char>(b[0]);
  // C0 and C1 could only begin overlong forms of ASCII, and F5 upwards lies beyond U+10FFFF, so
  // neither starts a sequence.
  int len = u >= 0xC2 && u < 0xE0 ? 2 : u >= 0xE0 && u < 0xF0 ? 3 : u >= 0xF0 && u < 0xF5 ? 4 : 0;
  if (len == 0) return 0;
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. C3 A9 gives
  // 3, then 3 << 6 | 0x29 = 0xE9.
  char32_t v = u & (0x3F >> (len - 1));
  for (int i = 1; i < len; ++i) {
    if (static_cast<size_t>(i) >= b.size()) return -1;
    auto x = static_cast<unsigned char>(b[static_cast<size_t>(i)]);
    if ((x & 0xC0) != 0x80) return 0;
    v = (v << 6) | (x & 0x3F);
  }
  *c = v;
  return len;
}

DecodedKey Key(int code, size_t used) {
  DecodedKey d;
  d.kind = DecodedKey::Kind::kKey;
  d.code = code;
  d.used = used;
  return d;
}

DecodedKey Other(DecodedKey::Kind kind, size_t used) {
  DecodedKey d;
  d.kind = kind;
  d.used = used;
  return d;
}

DecodedKey Escape(std::string_view b, const KeyTable& table, bool more) {
  // The longest known sequence at the start.
  size_t best = 0;
  int code = key::kNone;
  for (size_t len = 2; len <= std::min<size_t>(b.size(), 16); ++len) {
    int c;
    if (table.Find(b.substr(0, len), &c)) {
      best = len;
      code = c;
    }
  }
  // While more bytes may come, a complete match that also begins a longer entry has to wait, or
  // the longer key would be split in two.
  bool longer = more && table.IsPrefix(b.substr(0, std::min<size_t>(b.size(), 16)));
  if (b.size() >= 3 && b[1] == '[' && b[2] == '<') {
    MouseReport m;
    size_t used = 0;
    bool done = false;
    if (SgrMouse(b, &m, &used, &done)) {
      if (done) {
        DecodedKey d = Other(DecodedKey::Kind::kMouse, used);
        d.mouse = m;
        return d;
      }
      if (more) return {};
    }
  } else if (b.size() >= 3 && b[1] == '[' && b[2] == 'M' && !longer) {
    if (b.size() < 6) {
      if (more) return {};
    } else {
      DecodedKey d = Other(DecodedKey::Kind::kMouse, 6);
      // The older form sends each value plus 32 in one byte, so '!' (33) is column 1. It has no
      // separate release mark: low bits 3 without the wheel bit stand for it.
      int cb = static_cast<unsigned char>(b[3]) - 32;
      d.mouse.button = cb;
      d.mouse.col = static_cast<unsigned char>(b[4]) - 32;
      d.mouse.row = static_cast<unsigned char>(b[5]) - 32;
      d.mouse.release = (cb & 3) == 3 && (cb & 64) == 0;
      return d;
    }
  }
  if (longer) return {};
  if (best > 0) {
    return code == key::kNone ? Other(DecodedKey::Kind::kDropped, best) : Key(code, best);
  }
  if (b.size() == 1 && more) return {};
  // A control sequence no table names is one key of the terminal all the
  // same, without a code here: it is dropped whole rather than typed.
  if (b.size() >= 2 && (b[1] == '[' || b[1] == 'O')) {
    size_t i = 2;
    if (b[1] == '[') {
      while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x3F) ++i;
    }
    // Parameters are skipped up to the final byte: "\033[1;5A", if the table lacks it, is dropped
    // as 6 bytes, so "1;5A" never reaches a field as text.
    if (i < b.size() && b[i] >= 0x40 && b[i] <= 0x7E) {
      return Other(DecodedKey::Kind::kDropped, i + 1);
    }
    if (i == b.size() && more) return {};
  }
  // Only the ESC is taken; what follows is decoded by the next call, so "\033x" gives Esc and then
  // x.
  return Key(key::kEsc, 1);
}

}  // namespace

KeyTable::KeyTable() {
  // An octal escape ends after three digits, so "\0331" is ESC followed by the character 1.
  static const KeySequence kEveryTerminal[] = {
      // Alt+1 .. Alt+0 stand for F1 .. F10 where the terminal keeps those keys.
      {"\0331", key::F(1)},
      {"\0332", key::F(2)},
      {"\0333", key::F(3)},
      {"\0334", key::F(4)},
      {"\0335", key::F(5)},
      {"\0336", key::F(6)},
      {"\0337", key::F(7)},
      {"\0338", key::F(8)},
      {"\0339", key::F(9)},
      {"\0330", key::F(10)},
      // Both cursor key modes, and the families other than the one $TERM
      // names.
      {"\033[A", key::kUp},
      {"\033[B", key::kDown},
      {"\033[C", key::kRight},
      {"\033[D", key::kLeft},
      {"\033OA", key::kUp},
      {"\033OB", key::kDown},
      {"\033OC", key::kRight},
      {"\033OD", key::kLeft},
      {"\033[H", key::kHome},
      {"\033[F", key::kEnd},
      {"\033OH", key::kHome},
      {"\033OF", key::kEnd},
      {"\033[1~", key::kHome},
      {"\033[4~", key::kEnd},
      {"\033[7~", key::kHome},
      {"\033[8~", key::kEnd},
      {"\033[2~", key::kIns},
      {"\033[3~", key::kDel},
      {"\033[5~", key::kPgUp},
      {"\033[6~", key::kPgDn},
      {"\033[Z", key::kShiftTab},
      {"\033OP", key::F(1)},
      {"\033OQ", key::F(2)},
      {"\033OR", key::F(3)},
      {"\033OS", key::F(4)},
      {"\033[11~", key::F(1)},
      {"\033[12~", key::F(2)},
      {"\033[13~", key::F(3)},
      {"\033[14~", key::F(4)},
      {"\033[15~", key::F(5)},
      {"\033[17~", key::F(6)},
      {"\033[18~", key::F(7)},
      {"\033[19~", key::F(8)},
      {"\033[20~", key::F(9)},
      {"\033[21~", key::F(10)},
      {"\033[[A", key::F(1)},
      {"\033[[B", key::F(2)},
      {"\033[[C", key::F(3)},
      {"\033[[D", key::F(4)},
      {"\033[[E", key::F(5)},
      {"\033OM", key::kEnter},
  };
  for (const KeySequence& k : kEveryTerminal) Add(k.bytes, k.code);
}

// Keeps seqs_ sorted and free of duplicates, which both searches below rely on. Adding a known
// sequence replaces its code, so the last call wins.
void KeyTable::Add(std::string bytes, int code) {
  if (bytes.size() < 2 || bytes[0] != '\033') return;  // single bytes decode as themselves
  auto at =
      std::lower_bound(seqs_.begin(), seqs_.end(), bytes,
                       [](const KeySequence& s, const std::string& b) { return s.bytes < b; });
  if (at != seqs_.end() && at->bytes == bytes) {
    at->code = code;
  } else {
    seqs_.insert(at, KeySequence{std::move(bytes), code});
  }
}

bool KeyTable::Find(std::string_view bytes, int* code) const {
  auto at = std::lower_bound(seqs_.begin(), seqs_.end(), bytes,
                             [](const KeySequence& s, std::string_view b) { return s.bytes < b; });
  if (at == seqs_.end() || at->bytes != bytes) return false;
  *code = at->code;
  return true;
}

bool KeyTable::IsPrefix(std::string_view bytes) const {
  // Extensions of a string sort directly after it, so looking at the first greater entry is
  // enough: for "\033[1" that is "\033[11~" in the built-in table.
  auto at = std::upper_bound(seqs_.begin(), seqs_.end(), bytes,
                             [](std::string_view b, const KeySequence& s) { return b < s.bytes; });
  return at != seqs_.end() && at->bytes.size() > bytes.size() &&
         std::string_view(at->bytes).substr(0, bytes.size()) == bytes;
}

DecodedKey DecodeKey(std::string_view b, const KeyTable& table, bool utf8, bool more) {
  if (b.empty()) return {};
  auto u = static_cast<unsigned char>(b[0]);
  if (u == 0x1B) return Escape(b, table, more);
  if (u == 127 || u == 8) return Key(key::kBackspace, 1);
  if (u == '\n') return Key(key::kEnter, 1);
  if (u < 127) return Key(u, 1);
  if (!utf8) return Other(DecodedKey::Kind::kRefused, 1);
  char32_t c = 0;
  int len = Utf8At(b, &c);
  // A cut-off character that will not be completed is refused as a whole, giving one refusal
  // instead of one per byte.
  if (len < 0) return more ? DecodedKey{} : Other(DecodedKey::Kind::kRefused, b.size());
  // Skipping a single byte lets decoding pick up again at the next valid character.
  if (len == 0) return Other(DecodedKey::Kind::kRefused, 1);
  int pc = UnicodeToCp437(c);
  if (pc >= 128)
    return Key(key::FromByte(static_cast<unsigned char>(pc)), static_cast<size_t>(len));
  // The whole character is consumed, so its continuation bytes are not refused again one by one.
  return Other(DecodedKey::Kind::kRefused, static_cast<size_t>(len));
}

}  // namespace norva
