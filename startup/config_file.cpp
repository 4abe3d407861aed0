/*
 * Converts the configuration between its file text and a ConfigFile, and loads or saves it.
 * LoadConfig lets ParseConfig recognise the layout from the text itself; the layout argument
 * matters only when defaults have to be written through SaveConfig. Saving stamps the file with
 * today's date but leaves lastRunDate in memory as it was, so a caller can still compare the
 * previous run's date.
 */
#include "startup/config_file.h"

#include <ctime>

#include "startup/text_file.h"

namespace norva {

namespace {

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string Cut(std::string_view s, size_t capacity) { return std::string(s.substr(0, capacity)); }

std::string LineOr(const std::vector<std::string>& lines, size_t index) {
  return index < lines.size() ? lines[index] : std::string();
}

// Run counters and dates are plain digits; anything else counts as 0.
int32_t ParseCounter(std::string_view text) { return ParseDateText(text); }

}  // namespace

// The year weighs most and the day least, so comparing two numbers compares the dates: 19940613 is
// less than 19940701.
int32_t DateNumber(int year, int month, int day) { return year * 10000 + month * 100 + day; }

int32_t TodayDateNumber() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, so June 1994 arrives as 94 and 5.
  return DateNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

int32_t ParseDateText(std::string_view text) {
  if (!AllDigits(text)) return 0;
  // Leading zeros do not count against the range; a number beyond it is 0.
  int64_t value = 0;
  for (char c : text) {
    value = value * 10 + (c - '0');
    // Checked after each digit, so value never grows past what int64_t holds, however long the
    // text; "2147483648" gives 0.
    if (value > INT32_MAX) return 0;
  }
  return static_cast<int32_t>(value);
}

ConfigLayout DetectConfigLayout(std::string_view text) {
  std::vector<std::string> lines = SplitTextLines(text);
  // The size test comes first so that lines[0] and lines[1] exist.
  if (lines.size() >= 5 && AllDigits(lines[0]) && AllDigits(lines[1])) {
    return ConfigLayout::kConverter;
  }
  return ConfigLayout::kCurrent;
}

ConfigFile ParseConfig(std::string_view text) {
  std::vector<std::string> lines = SplitTextLines(text);
  ConfigFile config;
  // Index of the first path line: 1 after the date alone, 2 after counter and date.
  size_t first = 1;
  if (DetectConfigLayout(text) == ConfigLayout::kConverter) {
    config.runCounter = ParseCounter(lines[0]);
    config.lastRunDate = ParseDateText(Cut(lines[1], kConverterDateTextCapacity));
    first = 2;
  } else {
    config.lastRunDate = ParseDateText(Cut(LineOr(lines, 0), kDateTextCapacity));
  }
  for (size_t i = 0; i < config.recentPaths.size(); ++i) {
    config.recentPaths[i] = Cut(LineOr(lines, first + i), kPathCapacity);
  }
  return config;
}

std::string FormatConfig(const ConfigFile& config, ConfigLayout layout, int32_t today) {
  std::vector<std::string> lines;
  if (layout == ConfigLayout::kConverter) lines.push_back(std::to_string(config.runCounter));
  lines.push_back(std::to_string(today));
  for (const std::string& path : config.recentPaths) lines.push_back(Cut(path, kPathCapacity));
  return JoinDosLines(lines);
}

std::string ConfigFilePath(const DosPaths& paths) { return paths.Resolve(kConfigFileName); }

ConfigFile LoadConfig(const DosPaths& paths, ConfigLayout layout, int32_t today) {
  std::string text;
  if (ReadWholeFile(paths.fs(), ConfigFilePath(paths), &text, kConfigFileName)) {
    return ParseConfig(text);
  }
  ConfigFile config;
  const char* fallback =
      layout == ConfigLayout::kConverter ? kConverterDefaultDataPath : kDefaultDataPath;
  config.recentPaths.fill(fallback);
  config.lastRunDate = kNoRunDate;
  config.runCounter = 0;
  // For the converter this raises the counter, so a fresh configuration returns with runCounter 1
  // while lastRunDate stays kNoRunDate.
  SaveConfig(paths, layout, &config, today);
  return config;
}

void SaveConfig(const DosPaths& paths, ConfigLayout layout, ConfigFile* config, int32_t today) {
  if (layout == ConfigLayout::kConverter) ++config->runCounter;
  ReplaceWholeFile(paths.fs(), ConfigFilePath(paths), FormatConfig(*config, layout, today),
                   kConfigFileName);
}

}  // namespace norva
