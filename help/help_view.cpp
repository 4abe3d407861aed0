/*
 * Works out what the help window shows without drawing it: the scroll position over ten visible
 * lines, the bar beside them, and the pages of the topic list. ListedTopicCount comes before
 * MakeTopicListPage, which takes its result as listed.
 */
#include <algorithm>

#include "help/help_files.h"
#include "screen/keys.h"

namespace norva {

namespace {

constexpr char kMoreTopics[] = "  *---     MORE TOPICS     ---*";
constexpr char kPreviousTopics[] = "  *---  PREVIOUS  TOPICS  ---*";

std::string Pad(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

}  // namespace

bool HelpScroll::Apply(int key) {
  switch (key) {
    case key::kUp:
    case key::kMouseUp:
      if (first - 1 >= 1) --first;
      return true;
    case key::kDown:
    case key::kMouseDown:
      // The last page starts at last - 9: with 25 lines, first stops at 16.
      if (first + 1 <= last - 9) ++first;
      return true;
    case key::kPgUp:
      // When a full page does not fit, the key moves one line only: from 8 to 7, not to 1.
      if (first - 10 >= 1) {
        first -= 10;
      } else if (first - 1 >= 1) {
        first -= 1;
      }
      return true;
    case key::kPgDn:
      if (first + 10 <= last - 9) {
        first += 10;
      } else if (first + 1 <= last - 9) {
        first += 1;
      }
      return true;
    case key::kHome:
      first = 1;
      return true;
    case key::kEnd:
      first = last > 10 ? last - 9 : 1;
      return true;
    case key::kMouseLeft:
    case key::kMouseRight:
      return true;
    default:
      return false;
  }
}

int HelpScroll::MarkOffset() const {
  if (last <= 10) return 9;
  // The divisor is at least 2 here. With last 29 and first 10, p is 50 and the mark is at offset
  // 4.
  const int p = first * 100 / (last - 9);
  if (p <= 10) return 0;
  return std::min(9, (p - 1) / 10);
}

std::string HelpScroll::Strip() const {
  const char shade = '\xB0', up = '\x1E', down = '\x1F';
  if (first == 1) {
    std::string s(10, shade);
    if (last > 10) s[9] = down;
    return s;
  }
  if (last > first + 9) return up + std::string(8, shade) + down;
  return up + std::string(9, shade);
}

int ListedTopicCount(const std::vector<int16_t>& list, const HelpTopicFile& topics) {
  int l = static_cast<int>(list.size()) - 1;
  // Counting stops at the first topic from the end that is not compact, so compact topics further
  // up stay listed.
  auto compact = [&](int record) {
    const int t = list[record];
    return t >= 1 && t < topics.Count() && topics.Read(t).compact;
  };
  while (l > 1 && compact(l)) --l;
  return l;
}

TopicListPage MakeTopicListPage(const std::vector<int16_t>& list, const HelpTopicFile& topics,
                                int listed, int first) {
  TopicListPage page;
  auto add = [&](int record) {
    page.cells.push_back(Pad("  " + HelpTopicTitle(topics, list[record]) + " ", 28));
    page.records.push_back(record);
  };
  int last;
  if (first == 1) {
    // A page has at most 30 cells, links included. With 60 listed, the pages starting at 1, 30 and
    // 58 hold records 1-29, 30-57 and 58-60.
    last = std::min(listed, 29);
  } else {
    page.cells.push_back(kPreviousTopics);
    page.records.push_back(TopicListPage::kPrevious);
    last = std::min(listed, first + 27);
  }
  for (int r = first; r <= last; ++r) add(r);
  if (last < listed) {
    page.cells.push_back(kMoreTopics);
    page.records.push_back(TopicListPage::kMore);
  }
  return page;
}

}  // namespace norva
