/*
 * Questions build an InputRequest whose field starts right after the prompt text, and Input runs
 * it. AskMasterPassword adds the comparison and the wiping to AskHidden, so its callers never hold
 * the typed text. The two key prompts take their row from the Editor's current height and so
 * follow a switch to the tall mode.
 */
#include "authors/prompts.h"

#include "authors/editor.h"
#include "authors/looks.h"
#include "screen/form.h"
#include "screen/keys.h"
#include "screen/prompt.h"
#include "screen/screen.h"
#include "startup/password.h"

namespace norva {

std::string AskPath(Screen& screen, int row, std::string_view prompt, std::string_view start) {
  std::string value(start);
  const int refusalRow = row + 2;
  for (;;) {
    screen.Write(1, row, prompt, LooksOf(screen).text);
    InputRequest request;
    request.field.col = 1 + static_cast<int>(prompt.size());
    request.field.row = row;
    request.field.width = kPathFieldWidth;
    request.field.value = value;
    InputResult r = Input(screen, request);
    // Esc cannot leave this question: it drops the typed text and the loop asks again.
    if (r.endKey == key::kEsc) {
      value = start;
      continue;
    }
    // Cutting a longer path would open some other directory or file.
    if (r.text.size() > kPathCapacity) {
      // The field is wider than the limit, so 24 to 30 characters can be typed and end up here.
      screen.WarningBeep();
      screen.Write(1, refusalRow, "The path may hold at most 23 characters.",
                   LooksOf(screen).bright);
      value = r.text;
      continue;
    }
    // Removes the refusal that an earlier round may have left.
    screen.Fill(1, refusalRow, Screen::Cols(), refusalRow, ' ', LooksOf(screen).text);
    screen.Fill(request.field.col, row, Screen::Cols(), row, ' ', LooksOf(screen).text);
    screen.Write(request.field.col, row, r.text, LooksOf(screen).text);
    return r.text;
  }
}

std::string AskHidden(Screen& screen, int col, int row, std::string_view prompt) {
  screen.Write(col, row, prompt, LooksOf(screen).text);
  InputRequest request;
  request.field.col = col + static_cast<int>(prompt.size());
  request.field.row = row;
  request.field.width = static_cast<int>(kMasterPasswordLength);
  request.field.kind = FieldKind::kHidden;
  request.field.hiddenChar = ' ';
  InputResult r = Input(screen, request);
  // Callers cannot tell Esc from an empty answer.
  return r.endKey == key::kEsc ? std::string() : r.text;
}

bool AskMasterPassword(Editor& ed) {
  std::string typed = AskHidden(ed.screen, 1, 10, "MASTER password: ");
  bool ok = IsMasterPassword(ed.settings, typed);
  WipePassword(&typed);
  return ok;
}

bool AskYesNoLine(Screen& screen, int col, int row, std::string_view prompt, bool startYes) {
  return AskYesNo(screen, col, row, std::string(prompt), LooksOf(screen).text, startYes);
}

void PauseUpTo(Screen& screen, int ms) { screen.ReadKeyWithin(ms); }

void ShowSpacePrompt(Editor& ed) {
  KeyPrompt p = SpacePrompt(52, ed.Rows() - 2, LooksOf(ed.screen).prompt);
  // Esc closes only this prompt: RunListing ignores how it was closed and goes on with the next
  // page.
  p.closeKeys = {key::kSpace, key::kEsc};
  RunKeyPrompt(ed.screen, p);
}

void ShowEscPrompt(Editor& ed) {
  RunKeyPrompt(ed.screen, EscPrompt(54, ed.Rows() - 2, LooksOf(ed.screen).prompt));
}

}  // namespace norva
