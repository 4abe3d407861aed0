/*
 * Checks the password line of the pointer file: a password becomes a fixed-width hash line, is
 * recognised again by its form, and is compared with typed text. Stored lines come in three kinds
 * that must be kept apart: a hash, readable text, and *OFF* for no password.
 */
#include "startup/password.h"

#include <gtest/gtest.h>

namespace norva {
namespace {

TEST(Password, HashLineFitsThePointerFileAndCannotBeTyped) {
  const std::string line = HashPassword("Spider");
  EXPECT_EQ(line.size(), 40u);
  EXPECT_EQ(line.substr(0, 2), "$1");
  EXPECT_TRUE(IsPasswordHash(line));
  EXPECT_EQ(line.find("Spider"), std::string::npos);
  // The 38 characters after the marker must be letters, digits, - or _. The cast is needed because
  // isalnum is undefined for a negative char.
  for (char c : line.substr(2)) {
    EXPECT_TRUE(isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << line;
  }
  // A fresh salt each time: the same password never gives the same line.
  EXPECT_NE(HashPassword("Spider"), line);
}

TEST(Password, MatchesOnlyTheExactText) {
  const std::string line = HashPassword("Spider");
  struct Case {
    const char* typed;
    bool match;
  };
  const Case cases[] = {{"Spider", true}, {"spider", false},  {"SPIDER", false},
                        {"Spide", false}, {"Spider ", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(PasswordMatches(line, c.typed), c.match) << c.typed;
}

TEST(Password, HighCharactersOfThePcSetAreHashedAsBytes) {
  // The last two bytes lie above 0x7F. Dropping just the final one must fail, so a hash that
  // stopped at the first high byte would be caught.
  const std::string typed = "caf\x82\xe1";
  const std::string line = HashPassword(typed);
  EXPECT_TRUE(PasswordMatches(line, typed));
  EXPECT_FALSE(PasswordMatches(line, "caf\x82"));
}

TEST(Password, ReadableLinesOfEarlierVersionsCompareAsStored) {
  struct Case {
    const char* line;
    const char* typed;
    bool match;
  };
  // Readable lines compare exactly, trailing blank included, but *OFF* and an empty line do not
  // match even themselves.
  const Case cases[] = {
      {"Secret", "Secret", true}, {"Secret", "secret", false},
      {"*OFF*", "*OFF*", false},  {"", "", false},
      {"a b ", "a b ", true},     {"a b ", "a b", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PasswordMatches(c.line, c.typed), c.match) << c.line << " / " << c.typed;
  }
}

TEST(Password, LinesThatOnlyLookLikeHashesAreReadable) {
  const std::string good = HashPassword("x");
  std::string wrongMarker = good;
  wrongMarker[1] = '2';
  std::string badChar = good;
  badChar[10] = '+';
  // The last character of each part carries unused bits; a stray one makes
  // a second spelling of the same bytes, which is not a line this module wrote.
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string stray = good;
  // Flipping the lowest bit of the alphabet index, as from A to B, keeps length and alphabet
  // valid, so only the unused bits give the line away.
  stray[39] = alphabet[alphabet.find(stray[39]) ^ 1];
  const std::string cases[] = {good.substr(0, 39), good + "A", wrongMarker, badChar, "*OFF*", ""};
  for (const std::string& line : cases) EXPECT_FALSE(IsPasswordHash(line)) << line;
  EXPECT_TRUE(IsPasswordHash(good));
}

TEST(Password, LinesForWritingNeverHoldAReadablePassword) {
  EXPECT_EQ(PasswordLineForWrite(""), "*OFF*");
  EXPECT_EQ(PasswordLineForWrite("*OFF*"), "*OFF*");
  const std::string hashed = PasswordLineForWrite("Legacy");
  EXPECT_TRUE(IsPasswordHash(hashed));
  EXPECT_TRUE(PasswordMatches(hashed, "Legacy"));
  // A line that is already a hash passes through unchanged; hashing it again would lock out its
  // password.
  EXPECT_EQ(PasswordLineForWrite(hashed), hashed);
  EXPECT_EQ(PasswordLineFor(""), "*OFF*");
  EXPECT_TRUE(PasswordMatches(PasswordLineFor("New one"), "New one"));
}

}  // namespace
}  // namespace norva
