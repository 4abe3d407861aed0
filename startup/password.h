// The database password: never stored, shown or logged in readable form.
//
// Hash line (exactly 40 characters, so it fits the pointer file's
// 40-character text line and can never be a typed password, which has at
// most 20):
//
//   "$1"  + 16 characters: base64url of a 12-byte random salt
//         + 22 characters: base64url of the 16-byte Argon2id hash
//
// Both base64url parts are unpadded (alphabet A-Z a-z 0-9 - _). The hash is
// libsodium's crypto_pwhash, ALG_ARGON2ID13, with opslimit 2 and memlimit
// 19 MiB, over the typed bytes; the 16-byte salt it takes is the 12 stored
// bytes followed by four zero bytes. "$1" names exactly these parameters;
// a later change of them takes a new marker and keeps accepting "$1".
#pragma once

#include <string>
#include <string_view>

namespace norva {

inline constexpr size_t kPasswordFieldLength = 20;
inline constexpr size_t kPasswordHashLineLength = 40;
inline constexpr char kPasswordHashMarker[] = "$1";

// "" or "*OFF*": no password.
bool IsPasswordOff(std::string_view line);
// A well-formed hash line as above.
bool IsPasswordHash(std::string_view line);

// A fresh hash line for a typed password (new random salt each call).
// Raises RuntimeError 203 when the hash cannot get its memory.
std::string HashPassword(std::string_view typed);

// Exact, case-sensitive equality of two secrets in a time that does not
// depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b);

// Whether the typed text is the password of the stored line: through the
// hash for a hash line, as stored (exact bytes, case included) for a
// readable line left by an earlier version. Never true for a switched-off
// password.
bool PasswordMatches(std::string_view line, std::string_view typed);

// The line to store for a newly chosen password: "*OFF*" for an empty one,
// otherwise its hash line.
std::string PasswordLineFor(std::string_view typed);

// The line to write for a stored line: a readable one is hashed, "" turns
// into "*OFF*", hash lines and "*OFF*" stay as they are.
std::string PasswordLineForWrite(std::string_view line);

class Screen;
class Help;

// Overwrites a typed password before its memory is given back.
void WipePassword(std::string* typed);

// The password box: a single-line box from column 22, row 21 to column 58,
// row 23, "Enter Password " and a 20-character field showing character 15
// for each typed character. Returns the typed text (empty after Esc); the
// caller wipes it (WipePassword) once it has been compared or hashed.
std::string ReadPasswordInBox(Screen& screen);

// "**** Incorrect! ****" over the field of the password box (drawn again
// when the caller's box is closed) after a beep, until a key pressed while
// it shows (keys typed ahead before and after are dropped); what it covered
// is restored.
void ShowPasswordIncorrect(Screen& screen);

// How the fourth wrong password ends the program.
enum class PasswordFailureMode {
  kProgram,    // help topic 10, "Password failure...", exit code 1
  kConverter,  // "  Access denied, please reboot  ", exit code 0
};

// CheckPassword: returns when the user has typed the password of `line`;
// at once when the password is off. The fourth wrong answer throws
// ProgramExit as the mode says. help may be null (the converter has none);
// while the box is open HelpTopic is the password topic.
void CheckPassword(Screen& screen, Help* help, std::string_view line, PasswordFailureMode mode);

}  // namespace norva
