// Tells a test harness that drives a program through a pseudo-terminal when
// the program has drawn everything and waits for a key, so that the harness
// never has to guess from time. Only active when NORVA_TEST_KEYWAIT_FD names
// an open file descriptor; normal use writes nothing.
//
// Each time the program starts to wait with nothing typed ahead it writes a
// token "<pid>.<n>" to the terminal as the window title (ESC ] 2 ;
// norva-keywait:<token> ESC \) and then "<token>\n" to the descriptor. The
// title travels in order with the screen output, so a harness that sees it
// as the pane's title knows that the pane shows what the program drew.
#pragma once

#include <string>

namespace norva {

class KeyWaitSignal {
 public:
  // The signal the environment asks for; inactive without the variable.
  static KeyWaitSignal FromEnvironment();
  KeyWaitSignal() = default;

  bool Active() const { return fd_ >= 0; }
  // The program waits for a key; terminalFd carries its screen output,
  // already flushed.
  void Waiting(int terminalFd);

 private:
  explicit KeyWaitSignal(int fd) : fd_(fd) {}
  int fd_ = -1;
  unsigned long count_ = 0;
};

// The title prefix of the token on the terminal.
inline constexpr char kKeyWaitTitle[] = "norva-keywait:";

}  // namespace norva
