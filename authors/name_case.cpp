/*
 * One pass over a copy turns "LEE, STAN" into "Lee, Stan".
 */
#include "authors/name_case.h"

namespace norva {

std::string CapitalisedWords(std::string_view name) {
  std::string out(name);
  bool wordStart = true;
  for (char& c : out) {
    // Lowering comes first, so the word-start test needs only a-z.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == ' ') {
      wordStart = true;
    } else if (c >= 'a' && c <= 'z' && wordStart) {
      c = static_cast<char>(c - 'a' + 'A');
      wordStart = false;
    }
  }
  return out;
}

}  // namespace norva
