// The one error that ends a program: "Runtime error N at PLACE".
// Raised by the file layer; each program's main catches it, restores the
// terminal, prints what() on standard output and exits with status 1.
#pragma once

#include <stdexcept>
#include <string>

namespace norva {

// DOS-style run-time error numbers; stable, the user may quote them.
enum RuntimeErrorCode : int {
  kErrFileNotFound = 2,
  kErrPathNotFound = 3,
  kErrAccessDenied = 5,
  kErrReadPastEnd = 100,
  kErrWriteFailed = 101,  // write error or disk full
  kErrFileNotOpen = 103,
  kErrBadNumber = 106,
};

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int code, std::string place)
      : std::runtime_error("Runtime error " + std::to_string(code) + " at " + place),
        code_(code),
        place_(std::move(place)) {}
  int code() const { return code_; }
  const std::string& place() const { return place_; }

 private:
  int code_;
  std::string place_;
};

// Maps an errno value to the nearest DOS-style number.
int DosCodeFromErrno(int err);

}  // namespace norva
