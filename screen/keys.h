// Key codes as every program of the system sees them: ordinary characters as
// themselves, an extended key as 128 + its scan code, the mouse as 128-133.
// Typed characters of the upper half of the PC character set would collide
// with the extended codes, so they arrive as kHighCharBase + byte instead.
#pragma once

#include <string>

namespace norva::key {

constexpr int kNone = -1;  // no key (a timed wait ran out)

constexpr int kCtrlA = 1;  // Ctrl-letters are 1 (A) to 26 (Z)
constexpr int kCtrlB = 2;
constexpr int kCtrlC = 3;
constexpr int kCtrlD = 4;
constexpr int kCtrlE = 5;
constexpr int kCtrlP = 16;
constexpr int kCtrlT = 20;
constexpr int kCtrlZ = 26;
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kEsc = 27;
constexpr int kSpace = 32;

constexpr int kMouseUp = 128;
constexpr int kMouseDown = 129;
constexpr int kMouseLeft = 130;
constexpr int kMouseRight = 131;
constexpr int kMouseRightButton = 132;  // taken as Esc
constexpr int kMouseLeftButton = 133;   // taken as Enter

constexpr int kShiftTab = 143;
constexpr int kF1 = 187;
constexpr int kF2 = 188;
constexpr int kF3 = 189;
constexpr int kF4 = 190;
constexpr int kF5 = 191;
constexpr int kF6 = 192;
constexpr int kF7 = 193;
constexpr int kF8 = 194;
constexpr int kF9 = 195;
constexpr int kF10 = 196;
constexpr int kHome = 199;
constexpr int kUp = 200;
constexpr int kPgUp = 201;
constexpr int kLeft = 203;
constexpr int kRight = 205;
constexpr int kEnd = 207;
constexpr int kDown = 208;
constexpr int kPgDn = 209;
constexpr int kIns = 210;
constexpr int kDel = 211;

// A typed character 128-255 of the PC character set.
constexpr int kHighCharBase = 256;

// F1..F10 from 1..10.
constexpr int F(int n) { return kF1 + n - 1; }
constexpr int Ctrl(char letter) { return letter - 'A' + 1; }

// True for a typed character (32-126, or a high character); false for
// control keys, extended keys and the mouse.
constexpr bool IsChar(int k) {
  return (k >= 32 && k <= 126) || (k >= kHighCharBase + 128 && k <= kHighCharBase + 255);
}
// The byte of the PC character set of a typed character (IsChar(k)).
constexpr unsigned char CharByte(int k) {
  return static_cast<unsigned char>(k >= kHighCharBase ? k - kHighCharBase : k);
}
// The key code of a typed byte of the PC character set.
constexpr int FromByte(unsigned char b) { return b >= 128 ? kHighCharBase + b : b; }

// Mouse buttons as the keys they stand for; every other key unchanged.
constexpr int MouseAsKey(int k) {
  return k == kMouseRightButton ? kEsc : k == kMouseLeftButton ? kEnter : k;
}

// A readable name ("F1", "Up", "Ctrl-B", "'a'", "#300"), for tests and the demo.
std::string Name(int k);

}  // namespace norva::key
