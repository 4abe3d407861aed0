#include "store/collection_workers.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "store/cores.h"
#include "tests/store/store_fixture.h"

namespace norva {
namespace {

using testing::Full;
using testing::Short;
using testing::Title;

// A title's entries as one line, what a worker makes of a loaded title.
std::string Summary(const TitleRecord& title, const CollectionReader& reader) {
  std::string s = title.name.str() + ":";
  for (const IssueEntry& e : reader.entries())
    s += " " + e.type.str() + "#" + std::to_string(e.issueNumber) + "x" +
         std::to_string(e.quantity) + e.comment.str();
  for (const CountedString<60>& l : reader.description()) s += "|" + l.str();
  return s;
}

class CollectionWorkersTest : public testing::StoreTest {
 protected:
  // Titles 1..n, each with a short chain running backwards over three
  // records (out of display order), one title in four with a full entry
  // that merges into one of them, one in five with a description line.
  void Build(uint16_t n) {
    std::vector<IssueShortRecord> shorts;
    std::vector<IssueFullRecord> fulls;
    std::vector<TitleDescriptionLine> lines(1);
    for (uint16_t t = 1; t <= n; ++t) {
      const int32_t first = static_cast<int32_t>(shorts.size());
      shorts.push_back(Short(t, "A", 3, first + 1));
      shorts.push_back(Short(t, "A", 2, first + 2, 2));
      shorts.push_back(Short(t, "B", 1, -1));
      int32_t full = -1;
      if (t % 4 == 0) {
        full = static_cast<int32_t>(fulls.size());
        fulls.push_back(Full(t, "A", 2, -1, "", 3));
      }
      int16_t line = -1;
      if (t % 5 == 0) {
        line = static_cast<int16_t>(lines.size());
        TitleDescriptionLine l;
        l.titleNumber = t;
        l.text = "line of " + std::to_string(t);
        lines.push_back(l);
      }
      dir_.Append(Title(t, "TITLE " + std::to_string(t), first, full, line));
    }
    PutRecords<IssueShortRecord>("MAIN_1.NRV", shorts);
    PutRecords<IssueFullRecord>("MAIN_2.NRV", fulls);
    PutRecords<TitleDescriptionLine>("TITLE3.NRV", lines);
  }
  // What one reader gives title after title.
  std::vector<std::string> PlainLoop() {
    CollectionReader reader(files_, false);
    std::vector<std::string> out;
    for (const TitleRecord& t : dir_) {
      reader.Load(t);
      out.push_back(Summary(t, reader));
    }
    return out;
  }
  CollectionWorkers<std::string>::Work SummaryWork() {
    return [](const TitleRecord& t, CollectionReader& r, std::string& out) {
      r.Load(t);
      out = Summary(t, r);
    };
  }

  TitleDirectory dir_;
};

// Many more titles than the ring holds, so that every thread waits for room
// and the taker for titles; a pass that stops half-way ends its threads.
TEST_F(CollectionWorkersTest, GivesTheTitlesInOrderAsOneReaderDoes) {
  Build(300);
  const std::vector<std::string> want = PlainLoop();
  for (unsigned threads : {1u, 2u, 4u}) {
    SCOPED_TRACE(threads);
    {
      CollectionWorkers<std::string> workers(files_, false, 64, dir_, threads, SummaryWork());
      for (const std::string& w : want) ASSERT_EQ(workers.Next(), w);
    }
    CollectionWorkers<std::string> half(files_, false, 64, dir_, threads, SummaryWork());
    for (size_t i = 0; i < want.size() / 2; ++i) ASSERT_EQ(half.Next(), want[i]);
  }
}

// The thread that took title 50 is held until the taker has passed title 70:
// the taker loads the titles it waits for itself, and the pass still gives
// every title in order, beyond the ring's room too.
TEST_F(CollectionWorkersTest, TheTakerLoadsWhatAHeldUpThreadHas) {
  Build(200);
  const std::vector<std::string> want = PlainLoop();
  const std::thread::id taker = std::this_thread::get_id();
  std::atomic<bool> passed{false};
  auto work = [&](const TitleRecord& t, CollectionReader& r, std::string& out) {
    if (t.titleNumber == 50 && std::this_thread::get_id() != taker)
      while (!passed.load()) std::this_thread::yield();
    r.Load(t);
    out = Summary(t, r);
  };
  CollectionWorkers<std::string> workers(files_, false, 64, dir_, 2, work);
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(workers.Next(), want[i]) << i;
    if (i == 69) passed.store(true);
  }
}

// The one thread is held on the first title until the taker has passed
// title 70: the taker works the titles after it that the ring has room for,
// then, with the ring full, each title it comes to, each once, so that the
// thread never works them again.
TEST_F(CollectionWorkersTest, TheTakerWorksAheadWhileItsTitleIsOnTheWay) {
  Build(200);
  const std::vector<std::string> want = PlainLoop();
  const std::thread::id taker = std::this_thread::get_id();
  std::atomic<bool> passed{false};
  std::mutex lock;
  std::vector<int> byTaker(want.size(), 0), byThread(want.size(), 0);
  std::vector<int> takerOrder;
  int held = -1;
  auto work = [&](const TitleRecord& t, CollectionReader& r, std::string& out) {
    const size_t i = t.titleNumber - 1u;
    const bool onTaker = std::this_thread::get_id() == taker;
    bool hold = false;
    {
      std::lock_guard<std::mutex> g(lock);
      ++(onTaker ? byTaker : byThread)[i];
      if (onTaker) takerOrder.push_back(static_cast<int>(i));
      if (!onTaker && held < 0) {
        held = static_cast<int>(i);
        hold = true;
      }
    }
    while (hold && !passed.load()) std::this_thread::yield();
    r.Load(t);
    out = Summary(t, r);
  };
  {
    CollectionWorkers<std::string> workers(files_, false, 64, dir_, 1, work);
    // The thread takes the first title before the taker asks for any.
    for (bool started = false; !started; std::this_thread::yield()) {
      std::lock_guard<std::mutex> g(lock);
      started = held >= 0;
    }
    for (size_t i = 0; i < want.size(); ++i) {
      ASSERT_EQ(workers.Next(), want[i]) << i;
      if (i == 69) passed.store(true);
    }
  }
  std::lock_guard<std::mutex> g(lock);
  ASSERT_EQ(held, 0);
  // Titles 2, 3, .. first, into the ring, as many as it has room for; title
  // 1 only when nothing else is left to do.
  const size_t ahead =
      static_cast<size_t>(std::find(takerOrder.begin(), takerOrder.end(), 0) - takerOrder.begin());
  ASSERT_GT(ahead, 1u);
  ASSERT_LT(ahead, 60u);
  for (size_t k = 0; k < ahead; ++k) EXPECT_EQ(takerOrder[k], static_cast<int>(k + 1));
  for (int i = 1; i < 70; ++i) {
    EXPECT_EQ(byTaker[i], 1) << i;
    EXPECT_EQ(byThread[i], 0) << i;
  }
}

// Title 40's chain leads outside the file: the titles before it come whole,
// then taking title 40 is the runtime error its load raised.
TEST_F(CollectionWorkersTest, AFailedLoadFailsWhenItsTitleIsTaken) {
  Build(100);
  const std::vector<std::string> want = PlainLoop();
  std::vector<IssueShortRecord> shorts = GetRecords<IssueShortRecord>("MAIN_1.NRV");
  shorts[3 * 39].next = 100000;
  PutRecords<IssueShortRecord>("MAIN_1.NRV", shorts);
  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    CollectionWorkers<std::string> workers(files_, false, 64, dir_, threads, SummaryWork());
    for (size_t i = 0; i < 39; ++i) ASSERT_EQ(workers.Next(), want[i]);
    try {
      workers.Next();
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code(), kErrReadPastEnd);
    }
  }
}

// A process held to some processors (taskset, a cpuset) gets as many
// threads as it may run, not as many as the machine has.
TEST(UsableCoresTest, CountsTheProcessorsThisThreadMayRunOn) {
  const unsigned all = UsableCores();
  ASSERT_GE(all, 1u);
  unsigned held = 0;
  std::thread([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    int first = 0;
    while (!CPU_ISSET(first, &set)) ++first;
    CPU_ZERO(&set);
    CPU_SET(first, &set);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    held = UsableCores();
  }).join();
  EXPECT_EQ(held, 1u);
  EXPECT_EQ(UsableCores(), all);
}

}  // namespace
}  // namespace norva
