// The help viewer: one explicit object per program holds the current topic
// (HelpTopic), the help file stem, colours and the open text set. Screens set
// HelpTopic before they read input; F1 (through the screen's key hook) opens
// the help window on it. Programs show a topic as a warning with ShowTopic or
// a HelpTopicScope.
//
// Help files, read only, in the program directory: stem + ".ndx" (topic
// records), ".XDX" (topic list), ".DAT"/".IDX"/".DST" (the QRFE text set of
// help lines, maxLen 73, interleaved).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "help/qrfe.h"
#include "help/topics.h"
#include "screen/program.h"
#include "store/fs.h"

namespace norva {

class Screen;

inline constexpr char kHelpStem[] = "norvaprg";
inline constexpr char kHelpTitle[] = "Norva Inventory: Comic Book Help System";
inline constexpr int kHelpTopicRecordSize = 123;
inline constexpr int kHelpTitleCapacity = 26;
inline constexpr int kHelpRelatedCount = 6;
inline constexpr int kHelpLineCount = 42;
inline constexpr int kHelpLineWidth = 72;
inline constexpr uint8_t kHelpMaxLen = 73;

// One record of the topic file (123 bytes, little-endian): a counted title of
// 26 (first character + 128 marks a compact topic), six related topic
// numbers, 42 entry numbers of text lines (-1: none).
struct HelpTopicRecord {
  std::string topicTitle;  // without the compact mark
  bool compact = false;
  std::array<int16_t, kHelpRelatedCount> related{-1, -1, -1, -1, -1, -1};
  std::array<int16_t, kHelpLineCount> lines{};

  HelpTopicRecord() { lines.fill(-1); }
  void Encode(uint8_t out[kHelpTopicRecordSize]) const;
  static HelpTopicRecord Decode(const uint8_t in[kHelpTopicRecordSize]);
};

// Ten colours: text, frame, selection, title and key legend, each
// foreground then background.
struct HelpColourSet {
  std::array<uint8_t, 10> values;
  uint8_t textFg() const { return values[0]; }
  uint8_t textBg() const { return values[1]; }
  uint8_t frameFg() const { return values[2]; }
  uint8_t frameBg() const { return values[3]; }
  uint8_t selectFg() const { return values[4]; }
  uint8_t selectBg() const { return values[5]; }
  uint8_t titleFg() const { return values[6]; }
  uint8_t titleBg() const { return values[7]; }
  uint8_t legendFg() const { return values[8]; }
  uint8_t legendBg() const { return values[9]; }
};
inline constexpr HelpColourSet kHelpDefaultColours{{7, 1, 15, 1, 4, 7, 1, 7, 14, 1}};
inline constexpr HelpColourSet kHelpExportColours{{7, 1, 15, 1, 1, 7, 1, 7, 14, 1}};
inline constexpr HelpColourSet kHelpMonoColours{{7, 0, 15, 0, 7, 15, 0, 7, 15, 0}};

// Where Ctrl+P prints: the first parallel port. Implemented by the printer
// ports (startup/printer.h); tests supply their own.
class HelpPrinter {
 public:
  virtual ~HelpPrinter() = default;
  // True when the first port can take output now.
  virtual bool HelpPrinterReady() = 0;
  // Writes the lines to the first port, each ended as a DOS text line.
  virtual void HelpPrint(const std::vector<std::string>& lines) = 0;
};

class Help {
 public:
  // programDir: the directory holding the help files (host path; "." is the
  // current directory). All file access goes through fs.
  Help(Screen& screen, FileSystem& fs, std::string programDir = ".");
  ~Help();
  Help(const Help&) = delete;
  Help& operator=(const Help&) = delete;

  // The topic F1 shows; 0 disables F1.
  HelpTopicNumber HelpTopic = kTopicNone;

  // Viewer defaults: empty help title, default topic 0, default colours.
  void HelpInit();
  // The help start-up of a program. With any help file missing or unreadable
  // it beeps, draws the missing-help-files screen and throws ProgramExit(1)
  // (screen/program.h), whose output repeats the screen's two lines.
  // Otherwise sets stem, colours, title, default topic 3, HelpTopic 1,
  // installs the F1 hook and opens the text set read-only (a failure throws
  // ProgramExit(0, "NVX: HELPUNIT: QRFE Opening error: N\a\n")).
  void HelpStartup();
  // Shows the window on HelpTopic; HelpTopic, the screen below, the cursor
  // place and shape are unchanged afterwards.
  void ShowHelp();
  // Sets the colours used on a colour display.
  void HelpColours(const HelpColourSet& colours);
  // Saves HelpTopic, sets it to topic, ShowHelp, restores it.
  void ShowTopic(HelpTopicNumber topic);
  // Installs the F1 hook on the screen (HelpStartup does this).
  void InstallF1Hook();

  void SetPrinter(HelpPrinter* printer) { printer_ = printer; }
  void SetHelpTitle(std::string title) { helpTitle_ = std::move(title); }
  void SetDefaultTopic(HelpTopicNumber topic) { defaultTopic_ = topic; }
  void SetStem(std::string stem) { stem_ = std::move(stem); }

  Screen& screen() { return screen_; }
  FileSystem& fs() { return fs_; }
  const std::string& programDir() const { return programDir_; }
  const std::string& stem() const { return stem_; }
  const std::string& helpTitle() const { return helpTitle_; }
  HelpTopicNumber defaultTopic() const { return defaultTopic_; }
  // The colours in force: the set of HelpColours on a colour display, the
  // fixed monochrome set otherwise.
  HelpColourSet colours() const;
  // The engine holding the help lines (open after HelpStartup).
  QrfeEngine& engine() { return engine_; }
  // The printer Ctrl+P uses (may be null: never ready).
  HelpPrinter* printer() { return printer_; }

  // Host path of stem + ext in the program directory, matched without regard
  // to case; the plain name when no such file exists.
  std::string HelpFilePath(const std::string& ext);

 private:
  Screen& screen_;
  FileSystem& fs_;
  std::string programDir_;
  std::string stem_ = kHelpStem;
  std::string helpTitle_;
  HelpTopicNumber defaultTopic_ = 0;
  HelpColourSet colours_ = kHelpDefaultColours;
  HelpPrinter* printer_ = nullptr;
  QrfeEngine engine_;
  int helpSlot_ = 0;
  bool hookInstalled_ = false;
};

// Sets HelpTopic for a scope and restores the previous value on leaving it.
class HelpTopicScope {
 public:
  HelpTopicScope(Help& help, HelpTopicNumber topic) : help_(help), saved_(help.HelpTopic) {
    help_.HelpTopic = topic;
  }
  ~HelpTopicScope() { help_.HelpTopic = saved_; }
  HelpTopicScope(const HelpTopicScope&) = delete;
  HelpTopicScope& operator=(const HelpTopicScope&) = delete;

 private:
  Help& help_;
  HelpTopicNumber saved_;
};

}  // namespace norva
