/*
 * Turns typed passwords into salted hash lines and tests typed text against stored lines. A stored
 * line is sorted in a fixed order: off first, then well-formed hash, and whatever is left counts
 * as readable text; PasswordMatches and PasswordLineForWrite both follow it. HashPassword and
 * PasswordMatches meet in Hash, which must get the same salt bytes and limits to reach the same
 * result. InitSodium has to run before the hashing and the random salt.
 */
#include "startup/password.h"

#include <sodium.h>

#include <array>

#include "startup/pointer_file.h"
#include "store/runtime_error.h"

namespace norva {

namespace {

constexpr size_t kStoredSaltBytes = 12;
constexpr size_t kHashBytes = 16;
constexpr size_t kSaltChars = 16;  // base64url of 12 bytes
constexpr size_t kHashChars = 22;  // base64url of 16 bytes, unpadded
constexpr size_t kMarkerChars = sizeof kPasswordHashMarker - 1;
static_assert(kMarkerChars + kSaltChars + kHashChars == kPasswordHashLineLength);
static_assert(kPasswordHashLineLength > kPasswordFieldLength);
static_assert(crypto_pwhash_SALTBYTES == 16);

// Argon2id parameters of the "$1" lines; never change them in place.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 19u * 1024u * 1024u;
constexpr int kErrHeapOverflow = 203;

// sodium_init returns 1 when it has run before, so repeated calls do no harm; only a negative
// result is a failure.
void InitSodium() {
  if (sodium_init() < 0) throw RuntimeError(kErrHeapOverflow, "password hash set-up");
}

std::string Encode(const unsigned char* bytes, size_t n) {
  std::array<char, 64> buf{};
  sodium_bin2base64(buf.data(), buf.size(), bytes, n, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return std::string(buf.data());
}

// Decodes exactly n bytes from the canonical base64url text.
bool Decode(std::string_view text, unsigned char* out, size_t n) {
  size_t got = 0;
  // With no end pointer given, libsodium refuses text it cannot read to the end; got then catches
  // a result that is too short.
  if (sodium_base642bin(out, n, text.data(), text.size(), nullptr, &got, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      got != n) {
    return false;
  }
  // 22 characters carry 132 bits for a 128-bit hash, so four bits are left over and must be zero.
  return Encode(out, n) == text;  // one text per value: no stray low bits
}

void Hash(std::string_view typed, const unsigned char* storedSalt, unsigned char* hash) {
  std::array<unsigned char, crypto_pwhash_SALTBYTES> salt{};
  std::copy(storedSalt, storedSalt + kStoredSaltBytes, salt.begin());
  if (crypto_pwhash(hash, kHashBytes, typed.data(), typed.size(), salt.data(), kOpsLimit, kMemLimit,
                    crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw RuntimeError(kErrHeapOverflow, "password hash");
  }
}

}  // namespace

bool SameSecret(std::string_view a, std::string_view b) {
  InitSodium();
  // Digests of equal size, so the comparison takes as long for any contents.
  std::array<unsigned char, crypto_generichash_BYTES> da{}, db{};
  crypto_generichash(da.data(), da.size(), reinterpret_cast<const unsigned char*>(a.data()),
                     a.size(), nullptr, 0);
  crypto_generichash(db.data(), db.size(), reinterpret_cast<const unsigned char*>(b.data()),
                     b.size(), nullptr, 0);
  bool same = sodium_memcmp(da.data(), db.data(), da.size()) == 0 && a.size() == b.size();
  sodium_memzero(da.data(), da.size());
  sodium_memzero(db.data(), db.size());
  return same;
}

bool IsPasswordOff(std::string_view line) { return line.empty() || line == kPasswordOff; }

bool IsPasswordHash(std::string_view line) {
  if (line.size() != kPasswordHashLineLength ||
      line.substr(0, kMarkerChars) != kPasswordHashMarker) {
    return false;
  }
  std::array<unsigned char, kStoredSaltBytes> salt{};
  std::array<unsigned char, kHashBytes> hash{};
  // The salt text starts at 2 and the hash text at 2 + 16 = 18, running to the end at 40.
  return Decode(line.substr(kMarkerChars, kSaltChars), salt.data(), salt.size()) &&
         Decode(line.substr(kMarkerChars + kSaltChars), hash.data(), hash.size());
}

std::string HashPassword(std::string_view typed) {
  InitSodium();
  std::array<unsigned char, kStoredSaltBytes> salt{};
  randombytes_buf(salt.data(), salt.size());
  std::array<unsigned char, kHashBytes> hash{};
  Hash(typed, salt.data(), hash.data());
  return kPasswordHashMarker + Encode(salt.data(), salt.size()) + Encode(hash.data(), hash.size());
}

bool PasswordMatches(std::string_view line, std::string_view typed) {
  // Without this test an empty stored line would match an empty answer, and "*OFF*" would match
  // itself typed in.
  if (IsPasswordOff(line)) return false;
  if (!IsPasswordHash(line)) return SameSecret(line, typed);
  InitSodium();
  std::array<unsigned char, kStoredSaltBytes> salt{};
  std::array<unsigned char, kHashBytes> stored{};
  // The results can be ignored because IsPasswordHash has just decoded these same two parts.
  Decode(line.substr(kMarkerChars, kSaltChars), salt.data(), salt.size());
  Decode(line.substr(kMarkerChars + kSaltChars), stored.data(), stored.size());
  std::array<unsigned char, kHashBytes> hash{};
  Hash(typed, salt.data(), hash.data());
  bool same = sodium_memcmp(hash.data(), stored.data(), kHashBytes) == 0;
  sodium_memzero(hash.data(), hash.size());
  return same;
}

std::string PasswordLineFor(std::string_view typed) {
  // Only an empty answer switches the password off; "*OFF*" typed as a password is hashed like
  // other text.
  return typed.empty() ? std::string(kPasswordOff) : HashPassword(typed);
}

std::string PasswordLineForWrite(std::string_view line) {
  if (IsPasswordOff(line)) return kPasswordOff;
  // Hashing a hash line again would shut out the real password, so repeated writes must leave it
  // alone.
  if (IsPasswordHash(line)) return std::string(line);
  return HashPassword(line);
}

}  // namespace norva
