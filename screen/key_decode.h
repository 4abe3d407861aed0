// Terminal input bytes to the system's key codes (keys.h), with no terminal
// and no state: the screen layer reads bytes and hands them here, tests give
// byte sequences. Escape sequences come from a table (the sequences every
// terminal family sends, plus those its terminal description names); mouse
// reports (SGR and the older three-byte form) come back as reports, which
// the reader turns into keys with the place of the last one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace norva {

struct KeySequence {
  std::string bytes;
  int code;  // key::kNone: a key of the terminal without a code here (dropped)
};

// The sequences known whatever the terminal, the terminal's own added with
// AddTerminalKeys; where both name a sequence, the terminal's counts.
class KeyTable {
 public:
  KeyTable();
  void Add(std::string bytes, int code);
  // The code of an exact sequence; false if unknown.
  bool Find(std::string_view bytes, int* code) const;
  // True if bytes begins a longer known sequence.
  bool IsPrefix(std::string_view bytes) const;

 private:
  std::vector<KeySequence> seqs_;  // sorted by bytes
};

struct MouseReport {
  int button = 0;  // bits 0-1: 0 left, 1 middle, 2 right, 3 none; 32 motion; 64 wheel
  int col = 0;     // 1-based
  int row = 0;
  bool release = false;
};

struct DecodedKey {
  enum class Kind {
    kKey,         // code
    kMouse,       // mouse
    kDropped,     // a key with no code here: nothing for the reader
    kRefused,     // a character the PC character set lacks (the reader beeps)
    kIncomplete,  // the start of a sequence: wait a moment for the rest
  };
  Kind kind = Kind::kIncomplete;
  int code = -1;
  MouseReport mouse;
  size_t used = 0;  // bytes taken (0 when incomplete)
};

// The first key of bytes (not empty). utf8: bytes beyond ASCII are UTF-8 of
// characters, taken as their PC character set byte; otherwise each is
// refused. more: more bytes may follow at once, so a sequence cut short is
// incomplete; without it what has come counts as it is (Esc alone is Esc).
DecodedKey DecodeKey(std::string_view bytes, const KeyTable& table, bool utf8, bool more);

}  // namespace norva
