// The reports build the edit routine's summary line on their own, for
// speed; it must stay the edit routine's line to the byte.
#include <gtest/gtest.h>

#include <string>

#include "dbprog/edit_routine.h"
#include "dbprog/report_lines.h"
#include "store/records.h"

namespace norva {
namespace {

TEST(ReportSummaryLine, IsTheEditRoutinesLine) {
  struct Case {
    std::string type;
    uint16_t issue;
    double cost, value;
    uint8_t condition, quantity;
    std::string comment;
  };
  const std::string comment60(60, 'c');
  // The third row's type has 11 characters for a field of 7 and its comment 63 for a field of 60.
  // 0.005, 0.135 and 1.005 lie on half a cent but have no exact binary form, so their last digit
  // depends on which real format is rounded. The explicit length 3 keeps the nul and the B in the
  // type, where a plain literal would end at the nul.
  const Case cases[] = {
      {"", 0, 0, 0, 1, 1, ""},
      {"ANNUAL", 12, 1.5, 2.25, 2, 2, "signed"},
      {"TOOLONGTYPE", 9999, 99999.99, 0.005, 14, 255, comment60 + "cut"},
      {std::string("A\0B", 3), 7, 0.125, 0.135, 3, 1, "nul in the type"},
      {"X", 1, -3.5, 1e-3, 0, 3, "no grade"},
      {"Y", 2, 1.5, 2, 15, 1, "grade beyond the scale"},
      {"Z", 3, 1e30, 2e30, 4, 12, "amounts beyond their columns"},
      {"W", 4, 123456.789, 1.005, 7, 9, ""},
  };
  for (const Case& c : cases) {
    ReportEntry r;
    r.type = c.type;
    r.issueNumber = c.issue;
    r.cost = c.cost;
    r.value = c.value;
    r.condition = c.condition;
    r.quantity = c.quantity;
    r.comment = c.comment;
    IssueEntry stored;
    stored.titleNumber = 1;
    stored.type = CountedString<7>(r.type);
    stored.issueNumber = r.issueNumber;
    stored.cost = Real48::FromDouble(r.cost);
    stored.value = Real48::FromDouble(r.value);
    stored.condition = r.condition;
    stored.quantity = r.quantity;
    stored.comment = CountedString<60>(r.comment);
    // Text already in the string shows that AppendEntrySummaryLine adds to its argument and leaves
    // what stood there.
    std::string appended = "before";
    AppendEntrySummaryLine(appended, r);
    EXPECT_EQ(appended, "before" + SummaryLine(&stored)) << c.comment;
    EXPECT_EQ(EntrySummaryLine(r), SummaryLine(&stored)) << c.comment;
  }
}

}  // namespace
}  // namespace norva
