// The signals that concern the terminal: an ending or stopping signal puts
// the terminal back as the shell had it first, a continue and a resize are
// noted for the next look at the terminal. Handlers cannot reach the Screen
// object, so what they need is prepared here while a Screen owns the
// terminal; only one does at a time. Inside of the screen layer.
#pragma once

#include <termios.h>

namespace norva::terminal_signals {

// Installs the handlers: the resize handler always, the others when all is
// set. fd is the terminal whose modes are put back. Before the terminal is
// set up.
void Take(int fd, bool all);
// Once the terminal is set up: what an ending signal writes to the terminal
// (the capabilities that leave the full screen), and the program's modes
// for after a stop.
void PrepareRestore();
// Puts the old handlers back (those that Take installed).
void GiveBack(bool all);

// True once after the program was stopped and continued, or the terminal
// came back from a program run outside.
bool TakeResumed();
void SetResumed();
// Clears the note of a resize (the terminal's size is asked anew anyway).
void ClearResized();

// While a program started from here holds the terminal, the interrupt and
// quit keys reach only that program, and a stop leaves the terminal to it.
void BeginOutside();
void EndOutside();

}  // namespace norva::terminal_signals
