#include "screen/key_wait.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace norva {
namespace {

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a harness that stopped reading must not stall the program
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

KeyWaitSignal KeyWaitSignal::FromEnvironment() {
  const char* v = getenv("NORVA_TEST_KEYWAIT_FD");
  if (v == nullptr || *v < '0' || *v > '9') return {};
  char* end = nullptr;
  long fd = std::strtol(v, &end, 10);
  if (*end != '\0' || fd < 0 || fd > 1024) return {};
  int flags = fcntl(static_cast<int>(fd), F_GETFL);
  if (flags < 0) return {};
  // A full pipe drops a token instead of stopping the program.
  fcntl(static_cast<int>(fd), F_SETFL, flags | O_NONBLOCK);
  return KeyWaitSignal(static_cast<int>(fd));
}

void KeyWaitSignal::Waiting(int terminalFd) {
  if (fd_ < 0) return;
  std::string token = std::to_string(getpid()) + "." + std::to_string(++count_);
  WriteAll(terminalFd, std::string("\033]2;") + kKeyWaitTitle + token + "\033\\");
  WriteAll(fd_, token + "\n");
}

}  // namespace norva
