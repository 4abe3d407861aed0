// The help window behind ShowHelp.
#pragma once

#include <string>
#include <vector>

#include "help/help.h"
#include "help/help_files.h"

namespace norva {

// Shows the window on help.HelpTopic (the default topic when HelpTopic is
// not a topic record) and returns when the user leaves it. Nothing happens
// when the topic file cannot be opened.
void RunHelpWindow(Help& help, int slot);

// Scroll arithmetic of the window, kept apart so that it can be checked.
struct HelpScroll {
  int first = 1;  // first visible line
  int last = 0;   // last non-empty line

  // Applies a navigation key; returns true when it was one.
  bool Apply(int key);
  // Row offset 0-9 of the position mark below the bar's top.
  int MarkOffset() const;
  // The ten characters of the strip between the bar's ends.
  std::string Strip() const;
};

// The cells of one page of the topic list.
struct TopicListPage {
  std::vector<std::string> cells;
  std::vector<int> records;  // per cell: topic-list record, or kMore / kPrevious
  static constexpr int kMore = -1;
  static constexpr int kPrevious = -2;
};
// Number of listed records: the list's last record index, less the trailing
// compact topics (never below 1).
int ListedTopicCount(const std::vector<int16_t>& list, const HelpTopicFile& topics);
// The page that starts at record first (1: the first page).
TopicListPage MakeTopicListPage(const std::vector<int16_t>& list, const HelpTopicFile& topics,
                                int listed, int first);

}  // namespace norva
