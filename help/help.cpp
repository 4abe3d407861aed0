#include "help/help.h"

#include <algorithm>
#include <cctype>

#include "help/viewer.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace norva {

namespace {

constexpr char kMissingLine1[] = "Norva Inventory Help Files are missing...";
constexpr char kMissingLine2[] = "They must be located in the same directory as \"NORVAPRG.EXE\"";

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

Help::Help(Screen& screen, FileSystem& fs, std::string programDir)
    : screen_(screen), fs_(fs), programDir_(std::move(programDir)), engine_(fs) {}

Help::~Help() {
  if (hookInstalled_) screen_.SetKeyHook(nullptr);
}

void Help::HelpInit() {
  helpTitle_.clear();
  defaultTopic_ = 0;
  colours_ = kHelpDefaultColours;
}

void Help::HelpColours(const HelpColourSet& colours) { colours_ = colours; }

HelpColourSet Help::colours() const { return screen_.IsColour() ? colours_ : kHelpMonoColours; }

std::string Help::HelpFilePath(const std::string& ext) {
  const std::string wanted = stem_ + ext;
  const std::string dir = programDir_.empty() ? "." : programDir_;
  std::vector<DirEntry> entries;
  if (fs_.ListDirectory(dir, &entries) == 0) {
    // An exact match first, then any spelling.
    for (const DirEntry& e : entries) {
      if (!e.isDirectory && e.name == wanted) return dir + "/" + e.name;
    }
    for (const DirEntry& e : entries) {
      if (!e.isDirectory && SameNameIgnoringCase(e.name, wanted)) return dir + "/" + e.name;
    }
  }
  return dir + "/" + wanted;
}

void Help::InstallF1Hook() {
  screen_.SetKeyHook([this](Screen&, int key) {
    if (key == key::kF1 && HelpTopic != kTopicNone) ShowHelp();
  });
  hookInstalled_ = true;
}

void Help::HelpStartup() {
  // Every help file must be there and readable: the viewer only reads them,
  // and a partial set must never be recreated (that would empty the texts).
  bool present = true;
  for (const char* ext : {".dat", ".idx", ".dst", ".ndx", ".xdx"}) {
    std::unique_ptr<RandomFile> file;
    if (fs_.Open(HelpFilePath(ext), OpenMode::kRead, &file) != 0) present = false;
  }
  if (!present) {
    screen_.WarningBeep();
    screen_.Clear();
    // Drawn on the background rather than in a window, so that it stays
    // while the exception unwinds the program.
    screen_.Fill(1, 1, 80, 22, ' ', Attr(kYellow, kRed));
    screen_.Box(1, 1, 80, 22, 1, Attr(kYellow, kRed));
    screen_.WriteCentred(10, kMissingLine1, Attr(kWhite, kBlack, true));
    screen_.WriteCentred(13, kMissingLine2, Attr(kWhite, kBlack));
    screen_.PlaceCursor(1, 23);
    screen_.SetCursorShape(CursorShape::kNormal);
    screen_.Refresh();
    // The screen goes with the terminal; the lines stay on standard output.
    throw ProgramExit(1, std::string(kMissingLine1) + "\n" + kMissingLine2 + "\n");
  }

  stem_ = kHelpStem;
  colours_ = kHelpExportColours;
  helpTitle_ = kHelpTitle;
  defaultTopic_ = kTopicContents;
  HelpTopic = kTopicUsingHelp;
  InstallF1Hook();

  // The engine forms each name as base + extension; take both from the
  // data file as it is spelt on disk, and the other extensions likewise.
  auto split = [](const std::string& path, std::string* base, std::string* ext) {
    const size_t dot = path.rfind('.');
    *base = path.substr(0, dot);
    *ext = path.substr(dot);
  };
  std::string base, dataExt, entryBase, entryExt, freeBase, freeExt;
  split(HelpFilePath(".DAT"), &base, &dataExt);
  split(HelpFilePath(".IDX"), &entryBase, &entryExt);
  split(HelpFilePath(".DST"), &freeBase, &freeExt);
  int16_t result = -8;
  if (entryBase == base && freeBase == base) {
    engine_.QrfeInit();
    result = engine_.QrfeOpenReadOnly(base, dataExt, entryExt, freeExt, kHelpMaxLen, true);
  }
  if (result <= 0) {
    throw ProgramExit(0, "NVX: HELPUNIT: QRFE Opening error: " + std::to_string(result) + "\a\n");
  }
  helpSlot_ = result;
}

void Help::ShowHelp() {
  const std::string topicPath = HelpFilePath(".ndx");
  if (!fs_.Exists(topicPath)) return;
  RunHelpWindow(*this, helpSlot_);
}

void Help::ShowTopic(HelpTopicNumber topic) {
  HelpTopicScope scope(*this, topic);
  ShowHelp();
}

}  // namespace norva
