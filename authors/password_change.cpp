/*
 * Each refusal goes through one lambda that shows the reason for up to 900 ms, queues it as output
 * and yields exit code 1. Once new passwords are typed, the checks set code instead of returning,
 * so that both strings get wiped.
 */
#include "authors/password_change.h"

#include <string>

#include "authors/editor.h"
#include "authors/looks.h"
#include "authors/prompts.h"
#include "screen/screen.h"
#include "startup/password.h"

namespace norva {

int RunMasterPasswordChange(Editor& ed) {
  Screen& s = ed.screen;
  ShowEditorTitle(ed);
  auto refuse = [&](const char* why) {
    s.Write(1, 22, why, LooksOf(s).bright);
    s.WarningBeep();
    PauseUpTo(s, 900);
    s.QueueOutput(std::string(why) + " The MASTER password is not changed.\n");
    return 1;
  };
  if (!AskMasterPassword(ed)) return refuse("Incorrect.");
  std::string first = AskHidden(s, 1, 12, "New MASTER password: ");
  std::string second = AskHidden(s, 1, 14, "New password again: ");
  int code = 0;
  // Esc also gives an empty string, but the second question is still asked before this refusal.
  if (first.empty()) {
    code = refuse("An empty password is not taken.");
  } else if (!SameSecret(first, second)) {
    code = refuse("The two new passwords differ.");
  } else {
    WriteMasterPassword(ed.paths, ed.settings, first);
    s.QueueOutput("The MASTER password is changed.\n");
  }
  WipePassword(&first);
  WipePassword(&second);
  return code;
}

}  // namespace norva
