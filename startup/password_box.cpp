// The password box of the start-up (and of "Change password").
#include <sodium.h>

#include <optional>

#include "help/help.h"
#include "help/topics.h"
#include "screen/form.h"
#include "screen/program.h"
#include "screen/prompt.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "startup/password.h"

namespace norva {

namespace {

constexpr int kFieldCol = 38;
constexpr int kFieldRow = 22;
constexpr char kSmallSun = 15;
constexpr int kAllowedFailures = 3;

Window OpenPasswordBox(Screen& screen) {
  Window box(screen, 22, 21, 58, 23, 1, Attr(kWhite, kBlack));
  screen.Write(23, 22, "Enter Password ", Attr(kWhite, kBlack));
  return box;
}

// Reads the field of an open box.
std::string ReadPasswordField(Screen& screen) {
  InputRequest input;
  input.field.col = kFieldCol;
  input.field.row = kFieldRow;
  input.field.width = static_cast<int>(kPasswordFieldLength);
  input.field.kind = FieldKind::kHidden;
  input.field.hiddenChar = kSmallSun;
  InputResult typed = Input(screen, input);
  std::string text;
  if (typed.endKey != key::kEsc) text = typed.text;
  WipePassword(&typed.text);
  return text;
}

}  // namespace

void WipePassword(std::string* typed) {
  if (!typed->empty()) sodium_memzero(typed->data(), typed->size());
  typed->clear();
}

std::string ReadPasswordInBox(Screen& screen) {
  Window box = OpenPasswordBox(screen);
  return ReadPasswordField(screen);
}

void ShowPasswordIncorrect(Screen& screen) {
  screen.WarningBeep();
  // The box comes up again beneath the text, so the refusal reads the same
  // whether or not the caller's box is still open; closing it restores all.
  Window box = OpenPasswordBox(screen);
  screen.Write(kFieldCol, kFieldRow, "**** Incorrect! ****", Attr(kBlack, kWhite));
  // A password typed again at once must neither dismiss the refusal unseen
  // nor reach the screen that comes next.
  screen.FlushTypeAhead();
  screen.ReadKey();
  screen.FlushTypeAhead();
}

void CheckPassword(Screen& screen, Help* help, std::string_view line, PasswordFailureMode mode) {
  if (IsPasswordOff(line)) return;
  std::optional<HelpTopicScope> topic;
  if (help != nullptr) topic.emplace(*help, kTopicPassword);
  int failures = 0;
  for (;;) {
    {
      Window box = OpenPasswordBox(screen);
      std::string typed = ReadPasswordField(screen);
      const bool right = PasswordMatches(line, typed);
      WipePassword(&typed);
      if (right) break;
      ShowPasswordIncorrect(screen);
    }
    if (++failures <= kAllowedFailures) continue;
    if (mode == PasswordFailureMode::kConverter) {
      screen.Clear();
      screen.WarningBeep();
      MessageBoxWait(screen, 21, 13, "  Access denied, please reboot  ", Attr(kYellow, kRed), 2);
      throw ProgramExit(0, "");
    }
    screen.WarningBeep();
    if (help != nullptr) help->ShowTopic(kTopicPasswordFailure);
    screen.SetCursorShape(CursorShape::kNormal);
    screen.Clear();
    throw ProgramExit(1, "Password failure...\n");
  }
}

}  // namespace norva
