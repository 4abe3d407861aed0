/*
 * Parses the readable help text, checks it and writes the five help files. The steps run in that
 * order, and parsing is repeated for each source on the same HelpSource and error list. Parsing
 * and checking carry on after a problem and report it only in that list, so the caller must stop
 * if it is not empty: WriteHelpFiles does not repeat the checks and leaves out surplus lines and
 * related topics without a word.
 */
#include "help/help_source.h"

#include <algorithm>
#include <sstream>

#include "help/help.h"
#include "help/qrfe.h"
#include "store/le_fields.h"
#include "store/runtime_error.h"

namespace norva {

namespace {

// Also takes off the carriage return of a CRLF source, which the printable-character test would
// refuse.
std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  return s;
}

// Accepts digits only, at most four a word, which keeps std::stoi from overflowing and the results
// within 0 to 9999, so they fit the 16-bit fields of the files. When it returns false, the numbers
// before the bad word are already in out.
bool ParseNumbers(const std::string& rest, std::vector<int>* out) {
  std::istringstream in(rest);
  std::string word;
  while (in >> word) {
    if (word.find_first_not_of("0123456789") != std::string::npos || word.size() > 4) {
      return false;
    }
    out->push_back(std::stoi(word));
  }
  return true;
}

void WriteWhole(FileSystem& fs, const std::string& path, const std::vector<uint8_t>& bytes) {
  std::unique_ptr<RandomFile> file;
  if (IoCode rc = fs.Create(path, &file)) throw RuntimeError(rc, "help builder " + path);
  if (!bytes.empty()) {
    if (IoCode rc = file->WriteAt(0, bytes.data(), bytes.size())) {
      throw RuntimeError(rc, "help builder " + path);
    }
  }
  if (IoCode rc = file->Close()) throw RuntimeError(rc, "help builder " + path);
}

}  // namespace

void ParseHelpSource(const std::string& text, const std::string& name, HelpSource* source,
                     std::vector<std::string>* errors) {
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  // Null between topics, otherwise the open topic inside source->topics. The pointer stays valid
  // because inserting into a std::map does not move its elements.
  HelpSourceTopic* topic = nullptr;
  int topicLine = 0;
  auto error = [&](int at, const std::string& message) {
    errors->push_back(name + ":" + std::to_string(at) + ": " + message);
  };
  // Trailing blank lines go before the count is tested, so 42 lines followed by blank ones pass.
  auto finish = [&]() {
    while (!topic->lines.empty() && topic->lines.back().empty()) topic->lines.pop_back();
    if (topic->lines.size() > kHelpLineCount) {
      error(topicLine, "topic " + std::to_string(topic->number) + " has more than 42 lines");
    }
    topic = nullptr;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    const std::string line = TrimRight(raw);
    // Comes before the line is interpreted, so a refused line acts neither as text nor as a
    // command. A tab inside a line is refused as well.
    if (std::any_of(line.begin(), line.end(), [](char c) {
          const auto u = static_cast<unsigned char>(c);
          return u < 32 || u > 126;
        })) {
      error(lineNo, "only printable ASCII characters are allowed");
      continue;
    }
    if (topic) {
      if (line == "@end") {
        finish();
      } else if (line == "@compact") {
        topic->compact = true;
      } else if (line.rfind("@related", 0) == 0) {
        // Several @related lines add up, and the limit applies to the sum: four numbers and then
        // three are an error.
        if (!ParseNumbers(line.substr(8), &topic->related) || topic->related.size() > 6) {
          error(lineNo, "@related takes up to six topic numbers");
        }
      } else if (line.rfind("@", 0) == 0) {
        error(lineNo, "unexpected " + line + " inside a topic");
      } else {
        if (line.size() > kHelpLineWidth) error(lineNo, "line longer than 72 characters");
        topic->lines.push_back(line);
      }
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("@topic ", 0) == 0) {
      std::istringstream head(line.substr(7));
      int number = 0;
      if (!(head >> number) || number < 1 || number > 9999) {
        error(lineNo, "@topic needs a number from 1 to 9999");
        // No topic is opened here, so the text lines that follow are reported as well.
        continue;
      }
      std::string title;
      std::getline(head, title);
      // If nothing follows the number, the search yields npos and the title stays empty, which the
      // next test reports.
      title.erase(0, title.find_first_not_of(' '));
      if (title.empty() || title.size() > kHelpTitleCapacity) {
        error(lineNo, "a topic title has 1 to 26 characters");
      }
      // After a bad title or a repeated number the topic is still opened, so its body is parsed as
      // usual. The later topic replaces the earlier one.
      if (source->topics.count(number)) error(lineNo, "topic " + std::to_string(number) + " twice");
      topic = &source->topics[number];
      *topic = HelpSourceTopic{};
      topic->number = number;
      topic->title = title;
      topicLine = lineNo;
    } else if (line.rfind("@list", 0) == 0) {
      if (!ParseNumbers(line.substr(5), &source->list)) error(lineNo, "@list takes topic numbers");
    } else {
      error(lineNo, "text outside a topic");
    }
  }
  // A topic cannot run on into the next source, since topic is local to this call.
  if (topic) {
    error(topicLine, "topic " + std::to_string(topic->number) + " has no @end");
    finish();
  }
}

void CheckHelpSource(const HelpSource& source, const std::vector<int>& required,
                     std::vector<std::string>* errors) {
  // Topic numbers start at 1, so a 0 in @related or @list is caught here as a missing topic.
  for (const auto& [number, topic] : source.topics) {
    for (int r : topic.related) {
      if (!source.topics.count(r)) {
        errors->push_back("topic " + std::to_string(number) + " relates to missing topic " +
                          std::to_string(r));
      }
    }
  }
  for (int t : source.list) {
    if (!source.topics.count(t)) {
      errors->push_back("the topic list names missing topic " + std::to_string(t));
    }
  }
  if (source.list.empty()) errors->push_back("no @list");
  for (int t : required) {
    if (!source.topics.count(t)) errors->push_back("no text for topic " + std::to_string(t));
  }
}

void WriteHelpFiles(FileSystem& fs, const std::string& stemPath, const HelpSource& source) {
  // The text set is removed first, so that the engine does not open old texts. The other two files
  // are replaced when WriteWhole creates them.
  for (const char* ext : {".DAT", ".IDX", ".DST"}) {
    const std::string path = stemPath + ext;
    if (fs.Exists(path)) {
      if (IoCode rc = fs.Remove(path)) throw RuntimeError(rc, "help builder " + path);
    }
  }
  QrfeEngine engine(fs);
  const int16_t slot = engine.QrfeOpen(stemPath, ".DAT", ".IDX", ".DST", kHelpMaxLen,
                                       /*keepFreeTable=*/false, /*interleave=*/true);
  if (slot != kQrfeSlot) {
    throw RuntimeError(kErrWriteFailed, "help builder: QRFE open " + std::to_string(slot));
  }
  // The map is ordered, so its last key is the highest number. Records are placed by topic number:
  // topics 1 and 5 alone give 6 records, 738 bytes.
  const int last = source.topics.empty() ? 0 : source.topics.rbegin()->first;
  std::vector<uint8_t> topicFile(static_cast<size_t>(last + 1) * kHelpTopicRecordSize);
  // Record 0 and any gap in the numbering get a default record, because plain zero bytes would
  // refer to entry 0 where -1 is meant.
  HelpTopicRecord().Encode(topicFile.data());
  for (int n = 1; n <= last; ++n) {
    HelpTopicRecord record;
    auto it = source.topics.find(n);
    if (it != source.topics.end()) {
      const HelpSourceTopic& t = it->second;
      record.topicTitle = t.title;
      record.compact = t.compact;
      for (size_t i = 0; i < t.related.size() && i < kHelpRelatedCount; ++i) {
        record.related[i] = static_cast<int16_t>(t.related[i]);
      }
      for (size_t i = 0; i < t.lines.size() && i < kHelpLineCount; ++i) {
        // A blank line stores nothing and keeps -1, but still uses up its index, so the texts
        // after it stay on their rows.
        if (t.lines[i].empty()) continue;
        const int32_t entry = engine.QrfeStore(slot, t.lines[i]);
        // The record has 16 bits for an entry number, so a larger one cannot be stored.
        if (entry < 0 || entry > INT16_MAX) {
          throw RuntimeError(kErrWriteFailed, "help builder: QRFE store " + std::to_string(entry));
        }
        record.lines[i] = static_cast<int16_t>(entry);
      }
    }
    record.Encode(&topicFile[static_cast<size_t>(n) * kHelpTopicRecordSize]);
  }
  if (int16_t rc = engine.QrfeClose(slot)) {
    throw RuntimeError(kErrWriteFailed, "help builder: QRFE close " + std::to_string(rc));
  }
  WriteWhole(fs, stemPath + ".ndx", topicFile);

  // Record 0 stays zero and the topics start at record 1: a list of 3 and 7 gives six bytes
  // holding 0, 3, 7.
  std::vector<uint8_t> list(2 * (source.list.size() + 1), 0);
  for (size_t i = 0; i < source.list.size(); ++i)
    PutU16(&list[2 * (i + 1)], static_cast<uint16_t>(source.list[i]));
  WriteWhole(fs, stemPath + ".XDX", list);
}

}  // namespace norva
