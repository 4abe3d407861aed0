#include "convert/run.h"

#include <string>

#include "convert/conversion.h"
#include "convert/pointer_update.h"
#include "convert/report.h"
#include "screen/console.h"
#include "screen/form.h"
#include "screen/prompt.h"
#include "screen/screen.h"
#include "startup/startup.h"
#include "store/save.h"

namespace norva {
namespace {

constexpr char kHeading[] = "NORVA INVENTORY SYSTEM database converter";
const Attr kPlain{kLightGrey, kBlack};
const Attr kHeadingAttr{kYellow, kBlack};

// Console output that is kept as well, to be printed once the terminal is
// restored.
class Transcript {
 public:
  Transcript(Screen& screen, int col, int row) : screen_(screen), console_(screen, kPlain) {
    console_.GoTo(col, row);
  }
  void Write(std::string_view text) {
    console_.Write(text);
    text_ += text;
    screen_.Refresh();
  }
  void WriteLine(std::string_view text = {}) {
    Write(text);
    console_.WriteLine();
    text_ += '\n';
  }
  ~Transcript() { screen_.QueueOutput(text_); }

 private:
  Screen& screen_;
  Console console_;
  std::string text_;
};

void ShowIntro(Screen& screen) {
  screen.Clear();
  screen.WriteCentred(6, kHeading, kHeadingAttr);
  screen.WriteCentred(10, "Please make a backup copy of your database before you attempt ", kPlain);
  screen.WriteCentred(11, "to convert NVX database files v2.xx to the new format of v3.00", kPlain);
  screen.SetCursorShape(CursorShape::kHidden);
  const Attr box = screen.IsColour() ? Attr(kCyan, kBlack) : Attr(kLightGrey, kBlack);
  KeyPrompt prompt = SpacePrompt(26, 23, box);
  prompt.pauseMs = 1100;
  RunKeyPrompt(screen, prompt);
}

}  // namespace

int RunConversion(Screen& screen, const DosPaths& paths, PointerSettings* pointer) {
  Converter converter(paths, pointer->KeepEqualEntriesApart == 'S');
  converter.LoadTitles();

  ShowIntro(screen);
  screen.SetCursorShape(CursorShape::kNormal);
  if (!AskYesNo(screen, 20, 20, "Ready to start the conversion process? ", kPlain, false)) {
    Transcript out(screen, 1, 25);
    out.WriteLine(" Halting conversion process...");
    return 0;
  }

  screen.Clear();
  screen.WriteCentred(4, kHeading, kHeadingAttr);
  // One save from the first file written to the pointer file: a run that
  // fails or is cut off part-way is rolled back whole (at once, or by the
  // next start-up), so the directory is the old one and can be converted
  // again.
  Save save(DataFiles(paths, paths.currentDirectory()));
  // The converter's second writer ends before a failed save rolls back.
  struct StopFirst {
    Converter& converter;
    ~StopFirst() { converter.Stop(); }
  } stopFirst{converter};
  Transcript out(screen, 1, 10);
  out.Write(StepLine("Creating \"TITLE1.NRV\"..."));
  converter.WriteFirstTitleList();
  out.WriteLine(kDone);
  out.Write(StepLine("Creating \"TITLE2.NRV\"..."));
  converter.PrepareTitleTotals();
  out.WriteLine(kDone);
  const std::vector<TitleRecordV2>& titles = converter.titles().titles;
  for (size_t i = 0; i < titles.size(); ++i) {
    out.Write(TitleLine(titles[i].name.view()));
    converter.ConvertTitle(i);
    out.WriteLine(kDone);
  }
  converter.FinishTitleTotals();
  out.Write(StepLine("Creating \"TITLE3.NRV\"..."));
  converter.PrepareDescriptions();
  out.WriteLine(kDone);
  out.Write(PointerStepLine());
  UpdatePointerFile(paths, pointer);
  save.Commit();
  out.WriteLine(kDone);

  for (const std::string& line : ClosingLines(converter.Figures())) out.WriteLine(line);
  for (int i = 0; i < 3; ++i) screen.WarningBeep();
  for (const std::string& line : FinalLines()) out.WriteLine(line);
  return 0;
}

}  // namespace norva
