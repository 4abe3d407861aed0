#include "startup/pointer_file.h"

#include <charconv>
#include <limits>
#include <vector>

#include "startup/password.h"
#include "startup/text_file.h"
#include "store/runtime_error.h"
#include "store/save.h"

namespace norva {

namespace {

constexpr size_t kCurrentLines = 25;
constexpr size_t kFirstFactorLine = 8;  // 1-based
constexpr size_t kCurrentPasswordLine = 22;
constexpr size_t kConverterPasswordLine = kFirstFactorLine + kConverterFactorPlaces;  // 31

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A decimal number in the notations the file has seen: "3.75", "0",
// " 1.0500000000E+00", "-2.5e-3". No hexadecimal, no infinities.
bool ParseReal(std::string_view text, double* value) {
  std::string_view s = Trim(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  // from_chars by itself would accept "inf" and "nan"; this filter keeps them out.
  for (char c : s) {
    bool ok = (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+';
    if (!ok) return false;
  }
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, *value, std::chars_format::general);
  // The whole text must be used up: "1.2.3" stops at the second point and is refused, as is a
  // value too large for a double.
  return ec == std::errc() && ptr == end;
}

template <typename Int>
bool ParseInteger(std::string_view text, Int* value) {
  std::string_view s = Trim(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  long long v = 0;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, v);
  if (ec != std::errc() || ptr != end) return false;
  // Parsing goes through long long so that a number too big for the field is refused instead of
  // wrapped; *value is untouched on failure.
  if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) return false;
  *value = static_cast<Int>(v);
  return true;
}

// Reads the file's lines into the fields; lines beyond the end leave the
// field as it is.
class LineReader {
 public:
  // Both arguments are kept by reference and must outlive the reader.
  LineReader(const std::vector<std::string>& lines, const std::string& place)
      : lines_(lines), place_(place) {}

  bool Has(size_t line) const { return line >= 1 && line <= lines_.size(); }
  const std::string& Line(size_t line) const { return lines_[line - 1]; }

  template <typename Int>
  void Integer(size_t line, Int* field) const {
    // A blank line fails here, while Char below keeps the default for one and Text stores it as
    // empty.
    if (Has(line) && !ParseInteger(Line(line), field)) Fail();
  }
  void Real(size_t line, double* field) const {
    if (!Has(line)) return;
    double v = 0;
    if (!ParseReal(Line(line), &v)) Fail();
    *field = v;
  }
  void Char(size_t line, char* field) const {
    if (Has(line) && !Line(line).empty()) *field = Line(line)[0];
  }
  void Text(size_t line, std::string* field) const {
    if (Has(line)) *field = Line(line).substr(0, kPointerTextCapacity);
  }

 private:
  [[noreturn]] void Fail() const { throw RuntimeError(kErrBadNumber, "read " + place_); }
  const std::vector<std::string>& lines_;
  const std::string& place_;
};

bool IsRealLine(const std::string& line) {
  double v = 0;
  return ParseReal(line, &v);
}

std::string Display(const DataFiles& data) { return data.DosName("\\nvx_pntr.nrv"); }

// A file cut short (its last line without a line end, or fewer lines than
// its layout) would give defaults or half a password in place of the lost
// lines: it is the runtime error, and nothing is written over it.
void RequireWholePointerFile(std::string_view text, const std::string& place) {
  // 0x1A is the DOS end-of-file mark; what follows it does not count, so a line end just before it
  // makes the last line whole.
  size_t eof = text.find('\x1a');
  std::string_view body = eof == std::string_view::npos ? text : text.substr(0, eof);
  const bool cut = !body.empty() && body.back() != '\n';
  const size_t lines = SplitTextLines(text).size();
  const size_t wanted = DetectPointerLayout(text) == PointerLayout::kConverter
                            ? kConverterPasswordLine
                            : kCurrentLines;
  if (cut || lines < wanted) throw RuntimeError(kErrReadPastEnd, "read " + place);
}

void ResetFactorsWhenFirstIsZero(PointerSettings* s) {
  // A zero for the first grade replaces the whole condition table, so this must run after the
  // factors are read.
  if (s->conditionFactors[kFirstGrade] == 0) s->conditionFactors.ResetToDefaults();
}

}  // namespace

bool PointerSettings::PasswordSet() const { return !IsPasswordOff(password); }

PointerSettings DefaultPointerSettings() { return PointerSettings{}; }

PointerSettings DefaultConverterPointerSettings() {
  PointerSettings s = DefaultPointerSettings();
  // This version meets the >= test in ReadConverterPointerFile, so a file just created is reported
  // as kAlreadyCurrent.
  s.dataVersion = kMinimumDataVersion;
  return s;
}

// 3.75 becomes " 3.7500000000E+00" and -0.0025 becomes "-2.5000000000E-03": the blank takes the
// place of the sign, and Trim drops it on reading.
std::string FormatFactor(double value) {
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 10);
  std::string digits(buf, ec == std::errc() ? ptr : buf);
  for (char& c : digits) {
    if (c == 'e') c = 'E';
  }
  return digits.front() == '-' ? digits : " " + digits;
}

PointerLayout DetectPointerLayout(std::string_view text) {
  std::vector<std::string> lines = SplitTextLines(text);
  if (lines.size() <= kCurrentLines) return PointerLayout::kCurrent;
  // A current file holds its password on line 22 and flags behind it;
  // the converter's has factors all the way to line 30.
  for (size_t line = kCurrentPasswordLine; line < kConverterPasswordLine; ++line) {
    if (line > lines.size() || !IsRealLine(lines[line - 1])) return PointerLayout::kCurrent;
  }
  return PointerLayout::kConverter;
}

double ParseDataVersionLine(std::string_view text, const std::string& place) {
  std::vector<std::string> lines = SplitTextLines(text);
  double version = kCurrentDataVersion;
  // With fewer than four lines the starting value stays. Other lines are not parsed, so bad text
  // in them cannot fail this call.
  LineReader(lines, place).Real(4, &version);
  return version;
}

PointerSettings ParsePointerFile(std::string_view text, const std::string& place) {
  std::vector<std::string> lines = SplitTextLines(text);
  LineReader in(lines, place);
  PointerSettings s = DefaultPointerSettings();
  in.Integer(1, &s.optionNumber1);
  in.Char(2, &s.optionFlag1);
  in.Integer(3, &s.optionNumber2);
  in.Real(4, &s.dataVersion);
  in.Integer(5, &s.optionNumber3);
  in.Char(6, &s.KeepEqualEntriesApart);
  in.Text(7, &s.optionText);
  for (int g = kFirstGrade; g <= kLastGrade; ++g) {
    in.Real(kFirstFactorLine + static_cast<size_t>(g - 1), &s.conditionFactors[g]);
  }
  size_t passwordLine = kCurrentPasswordLine;
  if (DetectPointerLayout(text) == PointerLayout::kConverter) {
    for (size_t i = 0; i < s.converterExtraFactors.size(); ++i) {
      in.Real(kFirstFactorLine + kGradeCount + i, &s.converterExtraFactors[i]);
    }
    passwordLine = kConverterPasswordLine;
  } else {
    // Only the current layout stores these three; for a converter file they keep their defaults.
    in.Char(23, &s.optionFlag2);
    in.Char(24, &s.optionFlag3);
    in.Char(25, &s.extendedScreen);
  }
  in.Text(passwordLine, &s.password);
  if (s.password.empty()) s.password = kPasswordOff;
  ResetFactorsWhenFirstIsZero(&s);
  return s;
}

std::string FormatPointerFile(const PointerSettings& s, PointerLayout layout) {
  const bool converter = layout == PointerLayout::kConverter;
  std::vector<std::string> lines;
  lines.push_back(std::to_string(s.optionNumber1));
  lines.push_back(std::string(1, s.optionFlag1));
  lines.push_back(std::to_string(s.optionNumber2));
  // The version comes from the layout and not from s.dataVersion, so saving stamps the file with
  // its layout's version whatever was read.
  lines.push_back(converter ? kConverterDataVersionText : kCurrentDataVersionText);
  lines.push_back(std::to_string(s.optionNumber3));
  lines.push_back(std::string(1, s.KeepEqualEntriesApart));
  lines.push_back(s.optionText.substr(0, kPointerTextCapacity));
  for (int g = kFirstGrade; g <= kLastGrade; ++g)
    lines.push_back(FormatFactor(s.conditionFactors[g]));
  if (converter) {
    for (double f : s.converterExtraFactors) lines.push_back(FormatFactor(f));
  }
  // Nothing is hashed here: a readable password passed in would be written as it is, so callers
  // run PasswordLineForWrite first.
  lines.push_back(s.password.empty() ? std::string(kPasswordOff) : s.password);
  if (!converter) {
    lines.push_back(std::string(1, s.optionFlag2));
    lines.push_back(std::string(1, s.optionFlag3));
    lines.push_back(std::string(1, s.extendedScreen));
  }
  return JoinDosLines(lines);
}

PointerReadResult ReadPointerFile(const DataFiles& data) {
  PointerReadResult result;
  std::string text;
  const std::string place = Display(data);
  if (ReadWholeFile(data.fs(), data.HostPath("\\nvx_pntr.nrv"), &text, place)) {
    // Checked before parsing, because LineReader silently keeps defaults for absent lines.
    RequireWholePointerFile(text, place);
    result.settings = ParsePointerFile(text, place);
  } else {
    result.settings = DefaultPointerSettings();
    WritePointerFile(data, &result.settings);
    result.created = true;
  }
  return result;
}

void WritePointerFile(const DataFiles& data, PointerSettings* settings) {
  // Hashing comes before the save begins, so a failed hash throws with nothing started. The
  // caller's settings take the stored form too.
  settings->password = PasswordLineForWrite(settings->password);
  Save save(data);
  ReplaceWholeFile(data.fs(), data.HostPath("\\nvx_pntr.nrv"),
                   FormatPointerFile(*settings, PointerLayout::kCurrent), Display(data));
  save.Commit();
}

ConverterPointerResult ReadConverterPointerFile(const DosPaths& paths) {
  ConverterPointerResult result;
  std::string text;
  const std::string host = paths.Resolve(kPointerFileName);
  if (!ReadWholeFile(paths.fs(), host, &text, kPointerFileName)) {
    result.settings = DefaultConverterPointerSettings();
    WriteConverterPointerFile(paths, &result.settings);
    result.created = true;
  } else {
    // The version decides before anything else is read: a current file
    // has no factor on its password line.
    result.settings.dataVersion = ParseDataVersionLine(text, kPointerFileName);
    // For a file at or above the minimum only dataVersion is filled in; the other fields of
    // settings keep their initial values.
    if (result.settings.dataVersion < kMinimumDataVersion) {
      result.settings = ParsePointerFile(text, kPointerFileName);
    }
  }
  result.status = result.settings.dataVersion >= kMinimumDataVersion
                      ? ConverterPointerStatus::kAlreadyCurrent
                      : ConverterPointerStatus::kNeedsConversion;
  return result;
}

void WriteConverterPointerFile(const DosPaths& paths, PointerSettings* settings) {
  // The hash line also goes back into the caller's settings, so writing them a second time keeps
  // the same hash.
  settings->password = PasswordLineForWrite(settings->password);
  ReplaceWholeFile(paths.fs(), paths.Resolve(kPointerFileName),
                   FormatPointerFile(*settings, PointerLayout::kConverter), kPointerFileName);
}

}  // namespace norva
