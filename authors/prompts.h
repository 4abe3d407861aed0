// The editor's questions and pauses on the screen layer's fields and
// prompts, in the editor's plain console look.
#pragma once

#include <string>
#include <string_view>

#include "screen/attr.h"

namespace norva {

class Screen;
struct Editor;

// prompt at (1,row), then a field 30 wide pre-filled with start. An answer
// longer than 23 characters is refused with the beep and a line below, and
// asked again holding what was typed; Esc asks again from start. Returns
// the answer without trailing blanks.
std::string AskPath(Screen& screen, int row, std::string_view prompt, std::string_view start);

// prompt at (col,row) and a 10-character input that shows nothing of what
// is typed. The caller wipes the result (WipePassword).
std::string AskHidden(Screen& screen, int col, int row, std::string_view prompt);

// The master password question at (1,10): true when the typed text is the
// master password. The typed text is wiped before returning.
bool AskMasterPassword(Editor& ed);

// A yes/no question in the console colours.
bool AskYesNoLine(Screen& screen, int col, int row, std::string_view prompt, bool startYes);

// Waits up to ms; a key ends the wait early and is used up.
void PauseUpTo(Screen& screen, int ms);

// The space prompt (Space or Esc closes it) and the Esc prompt, at the
// bottom right of the editor's screen.
void ShowSpacePrompt(Editor& ed);
void ShowEscPrompt(Editor& ed);

}  // namespace norva
