// Reading keys: bytes from the terminal, decoded by DecodeKey, the mouse
// turned into keys, the key hook, type-ahead, and the signal to a test
// harness that the program waits for a key.
#include <curses.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "screen/key_decode.h"
#include "screen/screen_impl.h"

namespace norva {
namespace {

long NowMs() {
  using namespace std::chrono;
  return static_cast<long>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// How long the rest of a sequence may take once its start has come: a
// terminal sends a key's bytes at once, so Esc alone is not kept waiting.
constexpr int kSequenceWaitMs = 25;

}  // namespace

int Screen::Impl::MouseKey(const MouseReport& m) {
  const int button = m.button & 3;
  const bool wheel = (m.button & 64) != 0, motion = (m.button & 32) != 0;
  // What the terminal was asked to report: presses of the left and right
  // buttons, the wheel, and movement when asked for.
  bool wanted = wheel    ? button <= 1
                : motion ? mouseMotion
                         : !m.release && (button == 0 || button == 2);
  if (!wanted) return key::kNone;
  int x = m.col - 1, y = m.row - 1;
  int dx = lastMouseX < 0 ? 0 : x - lastMouseX;
  int dy = lastMouseY < 0 ? 0 : y - lastMouseY;
  lastMouseX = x;
  lastMouseY = y;
  if (wheel) return button == 0 ? key::kMouseUp : key::kMouseDown;
  if (!motion) return button == 0 ? key::kMouseLeftButton : key::kMouseRightButton;
  if (dx == 0 && dy == 0) return key::kNone;
  if (std::abs(dy) >= std::abs(dx)) return dy < 0 ? key::kMouseUp : key::kMouseDown;
  return dx < 0 ? key::kMouseLeft : key::kMouseRight;
}

bool Screen::Impl::ReadByte(int waitMs) {
  wtimeout(input, waitMs);
  int b = wgetch(input);
  if (b == ERR || b < 0 || b > 255) return false;
  pendingInput += static_cast<char>(b);
  return true;
}

int Screen::Impl::TakeKey(int* used) {
  DecodedKey d = DecodeKey(pendingInput, keyTable, glyphs, true);
  if (d.kind == DecodedKey::Kind::kIncomplete) {
    while (d.kind == DecodedKey::Kind::kIncomplete && ReadByte(kSequenceWaitMs)) {
      d = DecodeKey(pendingInput, keyTable, glyphs, true);
    }
    if (d.kind == DecodedKey::Kind::kIncomplete) {
      d = DecodeKey(pendingInput, keyTable, glyphs, false);
    }
  }
  pendingInput.erase(0, d.used);
  *used = static_cast<int>(d.used);
  switch (d.kind) {
    case DecodedKey::Kind::kKey:
      return d.code;
    case DecodedKey::Kind::kMouse:
      return MouseKey(d.mouse);
    case DecodedKey::Kind::kRefused:
      ++shortBeeps;
      beep();
      return key::kNone;
    default:
      return key::kNone;
  }
}

int Screen::Impl::RawKey(Screen& s, int timeoutMs) {
  if (options.keys != nullptr) {
    s.Refresh();
    if (timeoutMs >= 0 && !options.keys->Pending()) return key::kNone;
    return options.keys->Read(s);
  }
  long deadline = timeoutMs >= 0 ? NowMs() + s.ScaledDelay(timeoutMs) : 0;
  // A test harness is told once per wait, when nothing is typed ahead and
  // the screen is out: a first look that does not block finds out which.
  const bool quiet = !keyWait.Active() || timeoutMs >= 0;
  bool told = quiet;
  for (;;) {
    s.Refresh();
    if (retaken) {
      retaken = false;
      told = quiet;
    }
    while (!pendingInput.empty()) {
      int used = 0;
      int k = TakeKey(&used);
      // Input taken without a key for the caller: the wait starts anew.
      if (used > 0) told = quiet;
      if (tooSmall) continue;  // nothing is shown: keys would act blindly
      if (k != key::kNone) return k;
    }
    int wait = told || tooSmall ? 100 : 0;
    if (timeoutMs >= 0) {
      long left = deadline - NowMs();
      if (left <= 0) return key::kNone;
      wait = static_cast<int>(std::min<long>(wait, left));
    }
    if (!ReadByte(wait) && !told && !tooSmall && !closed) {
      fflush(out);
      keyWait.Waiting(fileno(out));
      told = true;
    }
  }
}

void Screen::Impl::RunHook(Screen& s, int k) {
  if (!hook || inHook) return;
  inHook = true;
  try {
    hook(s, k);
  } catch (...) {
    inHook = false;
    throw;
  }
  inHook = false;
}

int Screen::ReadKey() {
  for (;;) {
    int k = impl_->RawKey(*this, -1);
    if (k == key::kNone) continue;
    impl_->RunHook(*this, k);
    return k;
  }
}

int Screen::ReadKeyWithin(int ms) {
  int k = impl_->RawKey(*this, ms);
  if (k != key::kNone) impl_->RunHook(*this, k);
  return k;
}

bool Screen::KeyPending() {
  Impl& I = *impl_;
  if (I.options.keys != nullptr) return I.options.keys->Pending();
  return !I.pendingInput.empty() || I.ReadByte(0);
}

void Screen::FlushTypeAhead() {
  if (impl_->options.keys != nullptr) {
    impl_->options.keys->Flush();
  } else {
    impl_->pendingInput.clear();
    flushinp();
  }
}

KeyHook Screen::SetKeyHook(KeyHook hook) {
  KeyHook old = std::move(impl_->hook);
  impl_->hook = std::move(hook);
  return old;
}

}  // namespace norva
