// Console text kept in memory until shown, and the pacer that says when to
// show it.
#include "screen/buffered_console.h"

#include <gtest/gtest.h>

#include <chrono>

#include "screen/pacer.h"
#include "tests/support/headless.h"

namespace norva {
namespace {

TEST(PacerTest, DueOncePerInterval) {
  using namespace std::chrono_literals;
  std::chrono::steady_clock::time_point now{};
  Pacer pacer(25, [&] { return now; });
  // (time since start in ms, due)
  const std::pair<int, bool> steps[] = {{0, true},   {10, false}, {39, false}, {40, true},
                                        {41, false}, {79, false}, {200, true}, {200, false}};
  for (const auto& [ms, due] : steps) {
    now = std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(ms);
    EXPECT_EQ(pacer.Due(), due) << ms;
  }
  pacer.Reset();
  EXPECT_TRUE(pacer.Due());
}

TEST(PacerTest, ResetIsDueAtOnceOnTheSystemClock) {
  // The system clock is looked at only now and then; a reset must not wait
  // for the next look.
  Pacer pacer(1);
  EXPECT_TRUE(pacer.Due());
  for (int round = 0; round < 3; ++round) {
    pacer.Reset();
    EXPECT_TRUE(pacer.Due()) << round;
  }
}

TEST(PacerTest, PassLetsGoByOnlyTheCallsThatWouldNotLook) {
  // On the system clock a true Due() is followed by calls that skip the
  // clock: Pass takes those, no more, and the next Due() looks again.
  Pacer system(1);
  EXPECT_TRUE(system.Due());
  const unsigned skipped = system.Pass(1000);
  EXPECT_GT(skipped, 0u);
  EXPECT_LT(skipped, 1000u);
  EXPECT_EQ(system.Pass(1000), 0u);
  system.Due();  // a look, due or not, lets the next calls go by again
  EXPECT_EQ(system.Pass(3), 3u);
  // A played clock is looked at on every call: nothing goes by.
  std::chrono::steady_clock::time_point now{};
  Pacer played(25, [&] { return now; });
  EXPECT_TRUE(played.Due());
  EXPECT_EQ(played.Pass(10), 0u);
  now += std::chrono::milliseconds(40);
  EXPECT_TRUE(played.Due());
}

TEST(BufferedConsoleTest, NothingShowsUntilShownThenWrapsAndScrolls) {
  test::HeadlessScreen h;
  h.screen().Write(1, 1, "KEPT", Attr(kYellow, kBlack));
  BufferedConsole c(h.screen(), Attr(kLightGrey, kBlack));
  c.GoTo(1, 24);
  c.WriteLine("LINE 24");
  EXPECT_EQ(h.TrimmedRow(24), "");  // not on the screen yet
  c.Show();
  EXPECT_EQ(h.TrimmedRow(24), "LINE 24");
  EXPECT_EQ(h.AttrAt(1, 1), Attr(kYellow, kBlack));

  // 85 characters on the last row: 80 wrap, the rest scroll the screen up.
  c.Write(std::string(80, 'x') + "yyyyy");
  c.Show();
  EXPECT_EQ(h.TrimmedRow(23), "LINE 24");
  EXPECT_EQ(h.TrimmedRow(24), std::string(80, 'x'));
  EXPECT_EQ(h.TrimmedRow(25), "yyyyy");
  EXPECT_EQ(c.Col(), 6);
  EXPECT_EQ(c.Row(), 25);
  c.WriteLine();
  c.Show();
  EXPECT_EQ(h.TrimmedRow(24), "yyyyy");
  EXPECT_EQ(h.TrimmedRow(25), "");
  // The first row scrolled away with the others, colours and all.
  EXPECT_EQ(h.TrimmedRow(1), "");
  EXPECT_EQ(h.screen().CursorRow(), 25);
  EXPECT_EQ(h.screen().CursorCol(), 1);
}

TEST(BufferedConsoleTest, ManyScrollsKeepTheLastRowsInOrder) {
  test::HeadlessScreen h;
  BufferedConsole c(h.screen(), Attr(kLightGrey, kBlack));
  c.GoTo(1, 25);
  // More lines than twice the screen's rows: every row is reused on the way.
  for (int i = 1; i <= 60; ++i) c.WriteLine("L" + std::to_string(i));
  c.Write("END");
  c.Show();
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(h.TrimmedRow(row), "L" + std::to_string(36 + row)) << row;
    EXPECT_EQ(c.RowText(row).substr(0, 3), h.TrimmedRow(row).substr(0, 3)) << row;
  }
  EXPECT_EQ(h.TrimmedRow(25), "END");
}

}  // namespace
}  // namespace norva
