// A data directory in memory holding previous-generation files built in the
// test, and the whole conversion run over it without the screen.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "convert/conversion.h"
#include "store/records_v2.h"
#include "tests/store/store_fixture.h"
#include "tools/nvx_check/check.h"

namespace norva::testing {

// Cost and value are amounts per copy. The figures multiply them by quantity, so a record with
// quantity 2 and the default value 2.0 adds 4.00 to the total value.
inline IssueRecordV2 V2(uint16_t title, std::string_view type, uint16_t issue, uint8_t quantity,
                        double cost, std::string_view comment = "", uint8_t condition = 3,
                        double value = 2.0) {
  IssueRecordV2 r;
  r.titleNumber = title;
  r.type = type;
  r.issueNumber = issue;
  r.cost = Real48::FromDouble(cost);
  r.value = Real48::FromDouble(value);
  r.condition = condition;
  r.quantity = quantity;
  r.comment = comment;
  return r;
}

// Copies and totals are the recorded figures. They are stored as given, not worked out from the
// entries, so a test can make them disagree with MAIN.NRV.
inline TitleRecordV2 TitleV2(uint16_t n, std::string_view name, int32_t copies,
                             int32_t firstIssue = 0, double cost = 0, double value = 0) {
  TitleRecordV2 r;
  r.name = name;
  r.titleNumber = n;
  r.copies = copies;
  r.firstIssue = firstIssue;
  r.totalCost = Real48::FromDouble(cost);
  r.totalValue = Real48::FromDouble(value);
  return r;
}

inline IssueShortRecord S1(uint16_t t, std::string_view type, uint16_t issue, int32_t next,
                           uint8_t quantity, double cost, uint8_t condition = 3,
                           double value = 2.0) {
  IssueShortRecord r = Short(t, type, issue, next, quantity, cost, condition);
  r.value = Real48::FromDouble(value);
  return r;
}

// Full is called without condition, cost or value here, so these three are set afterwards. S1 does
// the same for the value that Short is not given.
inline IssueFullRecord F2(uint16_t t, std::string_view type, uint16_t issue, int32_t next,
                          uint8_t quantity, double cost, std::string_view comment,
                          uint8_t condition = 3, double value = 2.0) {
  IssueFullRecord r = Full(t, type, issue, next, comment, quantity);
  r.cost = Real48::FromDouble(cost);
  r.value = Real48::FromDouble(value);
  r.condition = condition;
  return r;
}

inline TitleTotalsRecord Totals(double cost, double value, uint16_t copies, uint8_t avg) {
  TitleTotalsRecord r;
  r.totalCost = Real48::FromDouble(cost);
  r.totalValue = Real48::FromDouble(value);
  r.copies = copies;
  r.avgCondition = avg;
  return r;
}

// The converter works inside the data directory: files are named bare.
class ConvertTest : public StoreTest {
 protected:
  // Bare names resolve against /c/NORVA, and the paths go through fault_, so a failure injected
  // there reaches the converter.
  ConvertTest() : dataPaths_(fault_, DriveMap{{{'C', "/c"}}}, "/c/NORVA") {}

  void PutV2(const std::vector<TitleRecordV2>& titles, const std::vector<IssueRecordV2>& main) {
    Put("TITLESV2.NRV", Encode(titles));
    Put("MAIN.NRV", Encode(main));
  }

  // The order of the calls matters: the titles must be loaded before they can be converted by
  // their index in the list, and the figures are read last. No step here updates the pointer file.
  ConversionFigures Convert(bool keepApart = false) {
    Converter c(dataPaths_, keepApart);
    c.LoadTitles();
    c.WriteFirstTitleList();
    c.PrepareTitleTotals();
    for (size_t i = 0; i < c.titles().titles.size(); ++i) c.ConvertTitle(i);
    c.FinishTitleTotals();
    c.PrepareDescriptions();
    return c.Figures();
  }

  // Reads mem_ directly, so a failure set on fault_ does not disturb the test's own look at the
  // result.
  Bytes File(std::string_view leaf) { return ReadAll(*mem_, Data(leaf)); }

  // The check tool's report on the converted directory; its error count.
  int CheckErrors(std::string* report) {
    std::ostringstream out;
    int errors = CheckDataDirectory(files_, out, CheckOptions{});
    *report = out.str();
    return errors;
  }

  DosPaths dataPaths_;
};

}  // namespace norva::testing
