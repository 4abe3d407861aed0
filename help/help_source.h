// The readable source of the help texts and the writing of the help files.
//
// Source format (plain ASCII, one or more files):
//   # a comment line (outside a topic)
//   @topic N Title of at most 26 characters
//   @compact                 optional: a warning shown in the small window
//   @related A B ...         optional: up to six topic numbers
//   text lines, at most 42 of at most 72 characters; blank lines are
//   lines without text; trailing blank lines are dropped
//   @end
//   @list A B ...            the topic list order (may repeat, accumulates)
#pragma once

#include <map>
#include <string>
#include <vector>

#include "store/fs.h"

namespace norva {

struct HelpSourceTopic {
  int number = 0;
  std::string title;
  bool compact = false;
  std::vector<int> related;
  std::vector<std::string> lines;
};

struct HelpSource {
  std::map<int, HelpSourceTopic> topics;
  std::vector<int> list;
};

// Adds the topics and list of one source text to source. Problems are
// appended to errors as "name:line: message"; the source is then unusable.
void ParseHelpSource(const std::string& text, const std::string& name, HelpSource* source,
                     std::vector<std::string>* errors);

// Checks across all files: related topics and list entries name existing
// topics, every number of required has a topic.
void CheckHelpSource(const HelpSource& source, const std::vector<int>& required,
                     std::vector<std::string>* errors);

// Writes stemPath + ".ndx", ".XDX", ".DAT", ".IDX", ".DST" anew (existing
// files of those names are replaced). RuntimeError on file errors.
void WriteHelpFiles(FileSystem& fs, const std::string& stemPath, const HelpSource& source);

}  // namespace norva
