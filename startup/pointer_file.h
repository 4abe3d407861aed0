// NVX_PNTR.NRV: the settings of one data directory.
//
// Current layout, DOS text, 25 lines:
//    1 optionNumber1          (decimal)     8..21 conditionFactors 1..14
//    2 optionFlag1            (character)   22    password line
//    3 optionNumber2          (decimal)     23    optionFlag2
//    4 data version, always written "3.75"  24    optionFlag3
//    5 optionNumber3          (decimal)     25    extendedScreen
//    6 KeepEqualEntriesApart  (character)
//    7 optionText             (text, up to 40 characters)
// Factors are written in a 17-character field: sign or blank, one digit,
// point, ten digits, "E", exponent sign, two digits (" 1.0500000000E+00").
//
// Converter layout (written by the data converter only), 31 lines: lines 1
// to 7 as above with line 4 "3.19", then 23 factor lines (the converter's
// table; places 15 to 23 are 0), then the password line.
//
// Reading recognises both layouts: a file with more than 25 lines whose
// lines 22 to 30 are all numbers is the converter's, and its fields are
// taken from their own lines; the flags it lacks keep their defaults. So a
// directory fresh from the converter opens with the converter's password,
// not with a factor line taken for one. Writing always uses the writer's
// own layout.
//
// A number line holds a decimal number (blanks around it allowed); a
// character line gives its first character (an empty one keeps the
// default); a text line is cut to 40 characters. A number line that is not
// a number, or out of its field's range, raises RuntimeError 106. Lines
// missing at the end of the file keep their defaults.
//
// The password line is "*OFF*" (or empty) for no password, a hash line (see
// password.h), or a readable password left by an earlier version, which is
// accepted as stored and replaced by its hash at the next write.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "startup/condition_grades.h"
#include "store/dos_path.h"

namespace norva {

inline constexpr char kPointerFileName[] = "nvx_pntr.nrv";
inline constexpr char kPasswordOff[] = "*OFF*";
inline constexpr double kCurrentDataVersion = 3.75;
inline constexpr char kCurrentDataVersionText[] = "3.75";
inline constexpr double kConverterDataVersion = 3.19;
inline constexpr char kConverterDataVersionText[] = "3.19";
// Data older than this is refused by the programs and converted by the
// converter; data at or above it is refused by the converter.
inline constexpr double kMinimumDataVersion = 3.0;
inline constexpr size_t kPointerTextCapacity = 40;
inline constexpr int kConverterFactorPlaces = 23;

enum class PointerLayout { kCurrent, kConverter };

struct PointerSettings {
  int16_t optionNumber1 = 14;
  char optionFlag1 = 'Y';
  uint8_t optionNumber2 = 80;
  double dataVersion = kCurrentDataVersion;
  uint8_t optionNumber3 = 66;
  // 'S' keeps equal entries apart, ordered by cost; any other letter merges.
  char KeepEqualEntriesApart = 'A';
  std::string optionText;
  ConditionFactors conditionFactors;
  std::string password = kPasswordOff;  // the stored line, never a typed text
  char optionFlag2 = 'Y';
  char optionFlag3 = 'N';
  char extendedScreen = 'N';  // 'Y': tall text mode where the terminal has the rows

  // The converter's factor places 15 to 23; carried so that its rewrite
  // keeps them. Other programs ignore them.
  std::array<double, kConverterFactorPlaces - kGradeCount> converterExtraFactors{};

  bool PasswordSet() const;
  bool operator==(const PointerSettings&) const = default;
};

// Settings of a file that does not exist yet, for each writer.
PointerSettings DefaultPointerSettings();
PointerSettings DefaultConverterPointerSettings();  // data version 3.0

// Factor notation of the file: " 1.0500000000E+00".
std::string FormatFactor(double value);

PointerLayout DetectPointerLayout(std::string_view text);
// Parses either layout. `place` names the file in a RuntimeError. When the
// first factor reads as 0, all fourteen factors are reset to the defaults.
PointerSettings ParsePointerFile(std::string_view text, const std::string& place);
// The data version of line 4 alone, read before anything else so that the
// converter can stop on current data without parsing the rest.
double ParseDataVersionLine(std::string_view text, const std::string& place);
// The file text in a layout. A readable password must have been hashed
// first (WritePointerFile does this); here the line is written as held.
std::string FormatPointerFile(const PointerSettings& settings, PointerLayout layout);

struct PointerReadResult {
  PointerSettings settings;
  bool created = false;  // the file was missing and has been written
};

// ReadPointerFile: reads DataPath + "\nvx_pntr.nrv"; a missing file gets
// the defaults and is created at once (current layout).
PointerReadResult ReadPointerFile(const DataFiles& data);

// WritePointerFile: creates or replaces the file in the current layout.
// A readable password line is replaced by its hash first (also in
// *settings), so no readable password is ever written.
void WritePointerFile(const DataFiles& data, PointerSettings* settings);

// The converter's pointer file: "nvx_pntr.nrv" in the current directory of
// `paths` (the converter works inside the data directory).
enum class ConverterPointerStatus { kNeedsConversion, kAlreadyCurrent };
struct ConverterPointerResult {
  ConverterPointerStatus status = ConverterPointerStatus::kNeedsConversion;
  PointerSettings settings;  // complete only when kNeedsConversion
  bool created = false;
};
// Reads the version line first: 3.0 or more gives kAlreadyCurrent without
// reading further (a missing file is created with version 3.0 and so ends
// up here as well).
ConverterPointerResult ReadConverterPointerFile(const DosPaths& paths);
// Writes the converter layout (line 4 "3.19"); hashes a readable password.
void WriteConverterPointerFile(const DosPaths& paths, PointerSettings* settings);

}  // namespace norva
