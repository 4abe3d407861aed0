#include "export/export_run.h"
#include "screen/keys.h"
#include "screen/prompt.h"

namespace norva {

bool CheckPause(ExportRun& run) {
  if (run.aborted) return true;
  // A look at the keyboard costs a system call; between ticks no key can
  // have been noticed, so the entries go on without one.
  if (!run.tick.Due()) return false;
  return CheckKeys(run);
}

bool CheckKeys(ExportRun& run) {
  run.console.Show();
  Screen& screen = run.prog.screen;
  if (!screen.KeyPending()) return false;
  const int k = key::MouseAsKey(screen.ReadKey());
  if (k == key::kEsc) {
    run.console.WriteLine("<<Aborted!>>");
    run.console.Show();
    screen.WarningBeep();
    run.aborted = true;
    return true;
  }
  if (k == key::kEnter) {
    screen.WarningBeep();
    KeyPrompt paused;
    paused.text = " <<Paused>> ";
    paused.col = 34;
    paused.row = screen.Rows() - 2;
    paused.attr = Attr(kLightGrey, kBlack);
    paused.frameStyle = 1;
    paused.closeKeys = {key::kEnter};
    // A wrong key leaves the box up at once, and the next key is the
    // prompt's again.
    paused.pauseMs = 0;
    paused.keyEndsPause = false;
    paused.hideDuringPause = false;
    RunKeyPrompt(screen, paused);
    screen.SetCursorShape(CursorShape::kNormal);
    // The pause took its time; the next check comes at once.
    run.tick.Reset();
  }
  return false;
}

}  // namespace norva
