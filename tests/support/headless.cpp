/*
 * Feeds a real Screen from a queue of keys or a pipe and reads back what it shows, so tests can
 * drive screens without a terminal. Tests queue keys, run code against the screen, then query it;
 * text and attribute queries go through At, which refreshes first. With rawInput the queue is not
 * connected to the screen, so input must come through SendBytes.
 */
#include "tests/support/headless.h"

#include <unistd.h>

#include <clocale>
#include <stdexcept>

#include "screen/cp437.h"

namespace norva::test {

void ScriptedKeys::Push(int key) { keys_.push_back({key, false}); }
void ScriptedKeys::TypeAhead(int key) { keys_.push_back({key, true}); }

int ScriptedKeys::Read(Screen& screen) {
  if (keys_.empty()) throw ScriptEnded();
  int k = keys_.front().key;
  // The hook runs before the pop, so Left() called from it still counts this key.
  if (onRead_) onRead_(screen, k);
  keys_.pop_front();
  return k;
}

// Looks at the front only: a typed-ahead key behind a pushed one is not pending until that one is
// read.
bool ScriptedKeys::Pending() { return !keys_.empty() && keys_.front().ahead; }

// Stops at the first pushed key, so of ahead, pushed, ahead only the first goes.
void ScriptedKeys::Flush() {
  while (!keys_.empty() && keys_.front().ahead) keys_.pop_front();
}

HeadlessScreen::HeadlessScreen(const HeadlessOptions& options)
    : options_(options),
      termSize_(std::make_shared<std::pair<int, int>>(options.terminalCols, options.terminalRows)) {
  setlocale(LC_ALL, options.glyphs ? "C.UTF-8" : "C");
  out_ = fopen("/dev/null", "w");
  if (options.rawInput) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    in_ = fdopen(fds[0], "r");
    rawWrite_ = fds[1];
  } else {
    in_ = fopen("/dev/null", "r");
  }
  if (out_ == nullptr || in_ == nullptr) throw std::runtime_error("cannot open /dev/null");
  ScreenOptions so;
  so.in = in_;
  so.out = out_;
  so.termType = options.termType;
  so.rows = options.rows;
  so.mono = options.mono;
  so.fastDelays = true;
  so.keys = options.rawInput ? nullptr : &keys_;
  // The lambda holds the shared pair itself, so a later ResizeTerminal shows at its next call.
  auto size = termSize_;
  so.terminalSize = [size] { return *size; };
  so.handleSignals = false;
  so.mouseMotion = options.mouseMotion;
  so.setLocale = false;
  screen_ = std::make_unique<Screen>(so);
}

HeadlessScreen::~HeadlessScreen() {
  // The screen was given both streams, so it goes before they are closed.
  screen_.reset();
  if (rawWrite_ >= 0) close(rawWrite_);
  if (in_ != nullptr) fclose(in_);
  if (out_ != nullptr) fclose(out_);
}

HeadlessScreen& HeadlessScreen::Keys(std::initializer_list<int> keys) {
  for (int k : keys) keys_.Push(k);
  return *this;
}

HeadlessScreen& HeadlessScreen::Key(int key) {
  keys_.Push(key);
  return *this;
}

HeadlessScreen& HeadlessScreen::Type(std::string_view cp437) {
  // Without the cast, byte 0xC4 would be -60 instead of 196 where char is signed.
  for (char c : cp437) keys_.Push(key::FromByte(static_cast<unsigned char>(c)));
  return *this;
}

HeadlessScreen& HeadlessScreen::TypeAhead(std::initializer_list<int> keys) {
  for (int k : keys) keys_.TypeAhead(k);
  return *this;
}

void HeadlessScreen::SendBytes(std::string_view bytes) {
  if (rawWrite_ < 0) throw std::logic_error("SendBytes needs rawInput");
  if (write(rawWrite_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("write to the terminal input failed");
  }
}

Cell HeadlessScreen::At(int col, int row) {
  screen_->Refresh();
  return screen_->CellAt(col, row);
}

Attr HeadlessScreen::AttrAt(int col, int row) { return At(col, row).attr; }

std::string HeadlessScreen::Text(int col, int row, int len) {
  std::string s;
  for (int i = 0; i < len; ++i) s += static_cast<char>(At(col + i, row).ch);
  return s;
}

std::string HeadlessScreen::Row(int row) { return Text(1, row, Screen::kCols); }

std::string HeadlessScreen::TrimmedRow(int row) {
  std::string s = Row(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

int HeadlessScreen::FindRow(std::string_view text) {
  // Rows are searched one by one, so text running over a row's end is not found.
  for (int r = 1; r <= screen_->Rows(); ++r) {
    if (Row(r).find(text) != std::string::npos) return r;
  }
  return 0;
}

ScreenImage HeadlessScreen::Image() {
  screen_->Refresh();
  return screen_->Image();
}

std::string HeadlessScreen::Dump() {
  std::string out;
  // A blank row still gives an empty line, so line n is row n.
  for (int r = 1; r <= screen_->Rows(); ++r) out += Cp437ToUtf8(TrimmedRow(r)) + "\n";
  return out;
}

void HeadlessScreen::ResizeTerminal(int cols, int rows) { *termSize_ = {cols, rows}; }

}  // namespace norva::test
