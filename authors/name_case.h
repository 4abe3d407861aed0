// The capitalised-words form of a new name.
#pragma once

#include <string>
#include <string_view>

namespace norva {

// Letters A-Z become lower case; then the first letter a-z met at the start
// or after a blank becomes upper case. Other characters in between do not
// end that search ("3rd" gives "3Rd"), and only a blank starts a new word
// ("lee,stan" gives "Lee,stan"). Bytes outside A-Z/a-z stay as they are.
std::string CapitalisedWords(std::string_view name);

}  // namespace norva
