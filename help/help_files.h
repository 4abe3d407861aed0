// Reading the help files the way the viewer does: topic records, the topic
// list and the text of a topic's lines. No screen involved, so the builder's
// output can be checked with the very reads the viewer makes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "help/help.h"
#include "help/qrfe.h"
#include "store/fs.h"

namespace norva {

// The topic file (stem + ".ndx"), opened read-only and read whole at once.
// Read errors throw RuntimeError.
class HelpTopicFile {
 public:
  // Returns nullptr when the file cannot be opened for reading.
  static std::unique_ptr<HelpTopicFile> Open(FileSystem& fs, const std::string& path);
  // Number of records, the unused record 0 included.
  int32_t Count() const { return count_; }
  HelpTopicRecord Read(int32_t n) const;

 private:
  std::vector<uint8_t> bytes_;
  int32_t count_ = 0;
};

// The topic-list file (stem + ".XDX"): all its records, record 0 included.
// Throws RuntimeError when it cannot be read.
std::vector<int16_t> ReadTopicList(FileSystem& fs, const std::string& path);

// A topic as the window shows it.
struct HelpTopicView {
  std::string title;
  bool compact = false;
  std::array<int16_t, kHelpRelatedCount> related{-1, -1, -1, -1, -1, -1};
  // Lines 1 to 42 (index 0 is line 1), each cut to 72 characters; an
  // unreadable line holds the engine's error text.
  std::array<std::string, kHelpLineCount> lines;
  // Entry numbers, to tell an empty text from a line without text.
  std::array<int16_t, kHelpLineCount> entries{};

  bool HasRelated() const;
  // The small layout: compact and no related topics.
  bool Small() const { return compact && !HasRelated(); }
  // Number of the last non-empty line, 0 when all are empty.
  int LastLine() const;
};

// Topic t: record t when 1 <= t < Count(), otherwise the empty topic.
HelpTopicView LoadHelpTopic(const HelpTopicFile& topics, QrfeEngine& engine, int slot, int t);

// The title of a topic record for a related place or the topic list: empty
// when n is below 0 or beyond the last record.
std::string HelpTopicTitle(const HelpTopicFile& topics, int n);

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
