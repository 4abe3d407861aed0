// The key sequences that the terminal's description names, for the key
// decoder. Apart from the screen's other files: the terminal description's
// header defines many short names as macros.
#include <curses.h>
#include <term.h>

#include <string>

#include "screen/key_decode.h"
#include "screen/keys.h"

namespace norva {

KeyTable TerminalKeyTable() {
  KeyTable t;
  static const struct {
    const char* cap;
    int code;
  } kCaps[] = {
      {"kf1", key::F(1)},     {"kf2", key::F(2)},    {"kf3", key::F(3)},
      {"kf4", key::F(4)},     {"kf5", key::F(5)},    {"kf6", key::F(6)},
      {"kf7", key::F(7)},     {"kf8", key::F(8)},    {"kf9", key::F(9)},
      {"kf10", key::F(10)},   {"khome", key::kHome}, {"kend", key::kEnd},
      {"kcuu1", key::kUp},    {"kcud1", key::kDown}, {"kcub1", key::kLeft},
      {"kcuf1", key::kRight}, {"kpp", key::kPgUp},   {"knp", key::kPgDn},
      {"kich1", key::kIns},   {"kdch1", key::kDel},  {"kcbt", key::kShiftTab},
      {"kent", key::kEnter},  {"ka1", key::kHome},   {"ka3", key::kPgUp},
      {"kc1", key::kEnd},     {"kc3", key::kPgDn},
  };
  // Every other key the terminal names is a key without a code here.
  for (int i = 0; strnames[i] != nullptr; ++i) {
    const char* name = strnames[i];
    if (name[0] != 'k' || std::string(name) == "kmous") continue;
    char* seq = tigetstr(const_cast<char*>(name));
    if (seq == nullptr || seq == reinterpret_cast<char*>(-1)) continue;
    int code = key::kNone;
    for (const auto& c : kCaps) {
      if (std::string(c.cap) == name) code = c.code;
    }
    t.Add(seq, code);
  }
  return t;
}

}  // namespace norva
