#include "startup/pointer_file.h"

#include <gtest/gtest.h>

#include "startup/password.h"
#include "store/runtime_error.h"
#include "test_files.h"

namespace norva {
namespace {

using test::MemInstall;

const char kDefaultFile[] =
    "14\r\nY\r\n80\r\n3.75\r\n66\r\nA\r\n\r\n"
    " 1.0500000000E+00\r\n 1.0000000000E+00\r\n 9.0000000000E-01\r\n 7.5000000000E-01\r\n"
    " 6.0000000000E-01\r\n 5.0000000000E-01\r\n 3.5000000000E-01\r\n 3.0000000000E-01\r\n"
    " 2.0000000000E-01\r\n 1.5000000000E-01\r\n 1.2000000000E-01\r\n 1.0000000000E-01\r\n"
    " 5.0000000000E-02\r\n 2.5000000000E-02\r\n"
    "*OFF*\r\nY\r\nN\r\nN\r\n";

std::vector<std::string> Lines(const std::string& text) { return SplitTextLines(text); }

// A current-layout file with some lines replaced (1-based line numbers).
std::string CurrentWith(std::initializer_list<std::pair<int, std::string>> changes) {
  std::vector<std::string> lines = Lines(kDefaultFile);
  // The line must lie between 1 and 25, as nothing here checks it.
  for (const auto& [line, text] : changes) lines[static_cast<size_t>(line - 1)] = text;
  return JoinDosLines(lines);
}

// The converter's 31 lines: its options, 23 factors, the password.
std::string ConverterFile(const std::string& version, const std::string& password) {
  std::vector<std::string> lines = {"14", "Y", "80", version, "66", "S", "NOTE"};
  for (int g = 1; g <= 14; ++g) lines.push_back(FormatFactor(0.05 * g));
  for (int i = 0; i < 9; ++i) lines.push_back(FormatFactor(0));
  lines.push_back(password);
  return JoinDosLines(lines);
}

TEST(PointerFile, FactorNotation) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {{1.05, " 1.0500000000E+00"}, {0.025, " 2.5000000000E-02"},
                        {0, " 0.0000000000E+00"},    {9.99, " 9.9900000000E+00"},
                        {-1.5, "-1.5000000000E+00"}, {12.5, " 1.2500000000E+01"}};
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFactor(c.value), c.text);
    // Sign or blank, one digit, the point, ten decimals and a four-character exponent: 1 + 1 + 1 +
    // 10 + 4 = 17.
    EXPECT_EQ(FormatFactor(c.value).size(), 17u);
  }
}

TEST(PointerFile, DefaultsWriteThe25DefaultLines) {
  EXPECT_EQ(FormatPointerFile(DefaultPointerSettings(), PointerLayout::kCurrent), kDefaultFile);
}

TEST(PointerFile, VersionLineIsAlwaysWrittenAsTheWritersVersion) {
  PointerSettings s = DefaultPointerSettings();
  // The version held in the settings does not reach the file: 3.0 is written as 3.75 in the
  // current layout and as 3.19 in the converter's.
  s.dataVersion = 3.0;
  EXPECT_EQ(Lines(FormatPointerFile(s, PointerLayout::kCurrent))[3], "3.75");
  std::vector<std::string> conv = Lines(FormatPointerFile(s, PointerLayout::kConverter));
  ASSERT_EQ(conv.size(), 31u);
  EXPECT_EQ(conv[3], "3.19");
  EXPECT_EQ(conv[29], " 0.0000000000E+00");
  EXPECT_EQ(conv[30], "*OFF*");
}

TEST(PointerFile, OptionFieldsComeBackUnchanged) {
  std::string text = CurrentWith({{1, "-3"},
                                  {2, "Q"},
                                  {3, "255"},
                                  {4, "3.0"},
                                  {5, "0"},
                                  {6, "S"},
                                  {7, "Some text kept for the options"},
                                  {23, "N"},
                                  {24, "Y"},
                                  {25, "Y"}});
  PointerSettings s = ParsePointerFile(text, "P");
  EXPECT_EQ(s.optionNumber1, -3);
  EXPECT_EQ(s.optionFlag1, 'Q');
  EXPECT_EQ(s.optionNumber2, 255);
  EXPECT_EQ(s.dataVersion, 3.0);
  EXPECT_EQ(s.KeepEqualEntriesApart, 'S');
  EXPECT_EQ(s.extendedScreen, 'Y');
  EXPECT_EQ(FormatPointerFile(s, PointerLayout::kCurrent),
            CurrentWith({{1, "-3"},
                         {2, "Q"},
                         {3, "255"},
                         {5, "0"},
                         {6, "S"},
                         {7, "Some text kept for the options"},
                         {23, "N"},
                         {24, "Y"},
                         {25, "Y"}}));
}

TEST(PointerFile, ReadsLooseNotationsAndLfOnlyLines) {
  std::string text = CurrentWith({{8, "1.1"}, {9, "  0.95  "}, {10, "8E-1"}, {6, "Sxyz"}});
  for (char& c : text) {
    if (c == '\r') c = ' ';  // trailing blanks where CR stood: still numbers
  }
  PointerSettings s = ParsePointerFile(text, "P");
  EXPECT_EQ(s.conditionFactors[1], 1.1);
  EXPECT_EQ(s.conditionFactors[2], 0.95);
  EXPECT_EQ(s.conditionFactors[3], 0.8);
  EXPECT_EQ(s.KeepEqualEntriesApart, 'S');
  // The password is checked on a text with the CRs removed, not blanked, since a trailing blank is
  // part of a readable password.
  std::string lf = CurrentWith({{22, "secret"}});
  std::string stripped;
  for (char c : lf) {
    if (c != '\r') stripped += c;
  }
  EXPECT_EQ(ParsePointerFile(stripped, "P").password, "secret");
}

TEST(PointerFile, FirstFactorZeroResetsAllFourteen) {
  std::string text = CurrentWith({{8, " 0.0000000000E+00"}, {9, " 3.0000000000E+00"}});
  EXPECT_EQ(ParsePointerFile(text, "P").conditionFactors, ConditionFactors());
  // A zero elsewhere is a factor like any other.
  EXPECT_EQ(ParsePointerFile(CurrentWith({{9, "0"}}), "P").conditionFactors[2], 0.0);
}

TEST(PointerFile, EmptyPasswordLineMeansNoPassword) {
  PointerSettings s = ParsePointerFile(CurrentWith({{22, ""}}), "P");
  EXPECT_EQ(s.password, "*OFF*");
  EXPECT_FALSE(s.PasswordSet());
}

TEST(PointerFile, BadNumberLinesAreRuntimeError106) {
  const std::pair<int, std::string> bad[] = {{1, "fourteen"}, {1, "40000"}, {3, "-1"}, {3, "256"},
                                             {4, "v3"},       {8, "1,05"},  {8, ""},   {14, "inf"},
                                             {21, "0x1p3"},   {5, "6 6"}};
  for (const auto& change : bad) {
    try {
      ParsePointerFile(CurrentWith({change}), "C:\\NORVA\\nvx_pntr.nrv");
      ADD_FAILURE() << "line " << change.first << " '" << change.second << "' accepted";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code(), 106);
      EXPECT_STREQ(e.what(), "Runtime error 106 at read C:\\NORVA\\nvx_pntr.nrv");
    }
  }
}

TEST(PointerFile, ShortFileKeepsDefaultsForMissingLines) {
  // Parsing a text is lenient about missing lines, but the same two lines read from disk through
  // ReadPointerFile are runtime error 100.
  PointerSettings s = ParsePointerFile("20\r\nN\r\n", "P");
  EXPECT_EQ(s.optionNumber1, 20);
  EXPECT_EQ(s.optionFlag1, 'N');
  EXPECT_EQ(s.dataVersion, 3.75);
  EXPECT_EQ(s.password, "*OFF*");
  EXPECT_EQ(s.conditionFactors, ConditionFactors());
}

TEST(PointerFile, ConverterLayoutIsRecognisedAndReadFromItsOwnLines) {
  const std::string text = ConverterFile("3.19", "Batman");
  EXPECT_EQ(DetectPointerLayout(text), PointerLayout::kConverter);
  EXPECT_EQ(DetectPointerLayout(kDefaultFile), PointerLayout::kCurrent);
  PointerSettings s = ParsePointerFile(text, "P");
  EXPECT_EQ(s.password, "Batman");
  EXPECT_EQ(s.dataVersion, 3.19);
  EXPECT_EQ(s.KeepEqualEntriesApart, 'S');
  EXPECT_EQ(s.optionText, "NOTE");
  // 0.05 * 14 is not exactly the double 0.7, but writing it with ten decimals and reading it back
  // gives 0.7, so the exact comparison holds.
  EXPECT_EQ(s.conditionFactors[14], 0.7);
  // The flags the converter layout lacks keep their defaults.
  EXPECT_EQ(s.optionFlag2, 'Y');
  EXPECT_EQ(s.optionFlag3, 'N');
  EXPECT_EQ(s.extendedScreen, 'N');
  EXPECT_EQ(ParsePointerFile(ConverterFile("3.19", "*OFF*"), "P").PasswordSet(), false);
}

TEST(PointerFile, MissingFileIsCreatedWithDefaults) {
  MemInstall inst;
  inst.fs().MakeDirectory("/c/norva");
  DataFiles data(inst.paths(), "C:\\NORVA");
  PointerReadResult r = ReadPointerFile(data);
  EXPECT_TRUE(r.created);
  EXPECT_EQ(r.settings, DefaultPointerSettings());
  EXPECT_EQ(inst.Get("/c/norva/nvx_pntr.nrv"), kDefaultFile);
  // The second read finds the file just written, so this also shows that the defaults survive the
  // trip through text.
  PointerReadResult again = ReadPointerFile(data);
  EXPECT_FALSE(again.created);
  EXPECT_EQ(again.settings, r.settings);
}

TEST(PointerFile, DamagedFileIsNotRewritten) {
  MemInstall inst;
  inst.fs().MakeDirectory("/c/norva");
  const std::string damaged = CurrentWith({{3, "eighty"}});
  inst.Put("/c/norva/NVX_PNTR.NRV", damaged);
  DataFiles data(inst.paths(), "C:\\NORVA");
  // The error must come before any write. Putting the defaults in place of the file would lose its
  // other settings and switch a set password off.
  EXPECT_THROW(ReadPointerFile(data), RuntimeError);
  EXPECT_EQ(inst.Get("/c/norva/NVX_PNTR.NRV"), damaged);
}

TEST(PointerFile, CutFileIsTheRuntimeErrorNamingItAndIsNotRewritten) {
  const std::string whole = kDefaultFile;
  const size_t line22 = [&] {
    size_t at = 0;
    for (int i = 1; i < 22; ++i) at = whole.find('\n', at) + 1;
    return at;
  }();
  struct Case {
    const char* what;
    std::string text;
  };
  // The first cut leaves *O of *OFF*, which could pass for a readable password. The second drops
  // just the closing CR LF: all 25 values are there, yet the file still counts as cut.
  const Case cases[] = {
      {"cut inside the password line", whole.substr(0, line22 + 2)},
      {"last line without its line end", whole.substr(0, whole.size() - 2)},
      {"two lines", "20\r\nN\r\n"},
  };
  for (const Case& c : cases) {
    MemInstall inst;
    inst.fs().MakeDirectory("/c/norva");
    inst.Put("/c/norva/NVX_PNTR.NRV", c.text);
    DataFiles data(inst.paths(), "C:\\NORVA");
    try {
      ReadPointerFile(data);
      ADD_FAILURE() << c.what << ": read as whole";
    } catch (const RuntimeError& e) {
      // An incomplete file is error 100, distinct from the 106 for a line that is present but is
      // not a valid number.
      EXPECT_EQ(std::string(e.what()), "Runtime error 100 at read C:\\NORVA\\nvx_pntr.nrv")
          << c.what;
    }
    EXPECT_EQ(inst.Get("/c/norva/NVX_PNTR.NRV"), c.text) << c.what;
  }
}

TEST(PointerFile, WritingHashesAReadablePasswordAndTurnsConverterFilesCurrent) {
  MemInstall inst;
  inst.fs().MakeDirectory("/c/norva");
  inst.Put("/c/norva/NVX_PNTR.NRV", ConverterFile("3.19", "Robin"));
  DataFiles data(inst.paths(), "C:\\NORVA");
  PointerSettings s = ReadPointerFile(data).settings;
  EXPECT_EQ(s.password, "Robin");
  WritePointerFile(data, &s);
  const std::string written = inst.Get("/c/norva/NVX_PNTR.NRV");
  EXPECT_EQ(written.find("Robin"), std::string::npos);
  std::vector<std::string> lines = Lines(written);
  // The nine extra factors go and three flags come in: 31 - 9 + 3 = 25.
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[3], "3.75");
  EXPECT_TRUE(IsPasswordHash(lines[21]));
  EXPECT_EQ(lines[21], s.password);
  PointerSettings back = ReadPointerFile(data).settings;
  EXPECT_TRUE(PasswordMatches(back.password, "Robin"));
  EXPECT_FALSE(PasswordMatches(back.password, "robin"));
  EXPECT_EQ(back.optionText, "NOTE");
}

TEST(PointerFile, ConverterReadsTheVersionFirst) {
  struct Case {
    std::string text;
    ConverterPointerStatus status;
  };
  // 2.5 needs conversion, while 3.0 already does not. Reading leaves the file untouched in either
  // case; the rewrite is a separate call to WriteConverterPointerFile.
  const Case cases[] = {
      {ConverterFile("2.5", "*OFF*"), ConverterPointerStatus::kNeedsConversion},
      {ConverterFile("3.19", "*OFF*"), ConverterPointerStatus::kAlreadyCurrent},
      {ConverterFile("3.0", "*OFF*"), ConverterPointerStatus::kAlreadyCurrent},
      // A current file: stops on its version without reading its password
      // line as a factor.
      {kDefaultFile, ConverterPointerStatus::kAlreadyCurrent},
  };
  for (const Case& c : cases) {
    MemInstall inst;
    inst.Put("/prog/nvx_pntr.nrv", c.text);
    ConverterPointerResult r = ReadConverterPointerFile(inst.paths());
    EXPECT_EQ(r.status, c.status) << c.text;
    EXPECT_FALSE(r.created);
    EXPECT_EQ(inst.Get("/prog/nvx_pntr.nrv"), c.text);
  }
}

TEST(PointerFile, ConverterCreatesAMissingFileInItsLayout) {
  MemInstall inst;
  ConverterPointerResult r = ReadConverterPointerFile(inst.paths());
  EXPECT_TRUE(r.created);
  EXPECT_EQ(r.status, ConverterPointerStatus::kAlreadyCurrent);
  // The settings handed back say 3.0 although the new file says 3.19, so the version in memory is
  // not the one on disk.
  EXPECT_EQ(r.settings.dataVersion, 3.0);
  std::vector<std::string> lines = Lines(inst.Get("/prog/nvx_pntr.nrv"));
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[3], "3.19");
  EXPECT_EQ(lines[7], " 1.0500000000E+00");
  EXPECT_EQ(lines[20], " 2.5000000000E-02");
  for (size_t i = 21; i < 30; ++i) EXPECT_EQ(lines[i], " 0.0000000000E+00");
  EXPECT_EQ(lines[30], "*OFF*");
}

TEST(PointerFile, ConverterRewriteKeepsItsExtraFactorsAndPassword) {
  MemInstall inst;
  std::vector<std::string> lines = Lines(ConverterFile("2.5", "Joker"));
  lines[25] = " 7.0000000000E-01";
  inst.Put("/prog/nvx_pntr.nrv", JoinDosLines(lines));
  ConverterPointerResult r = ReadConverterPointerFile(inst.paths());
  ASSERT_EQ(r.status, ConverterPointerStatus::kNeedsConversion);
  EXPECT_EQ(r.settings.converterExtraFactors[4], 0.7);
  WriteConverterPointerFile(inst.paths(), &r.settings);
  std::vector<std::string> out = Lines(inst.Get("/prog/nvx_pntr.nrv"));
  ASSERT_EQ(out.size(), 31u);
  // With 3.19 on its version line the file now reads as already current, so a later run does not
  // ask for conversion again.
  EXPECT_EQ(out[3], "3.19");
  EXPECT_EQ(out[25], " 7.0000000000E-01");
  EXPECT_TRUE(PasswordMatches(out[30], "Joker"));
}

}  // namespace
}  // namespace norva
