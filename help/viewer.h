// The help window behind ShowHelp.
#pragma once

#include <string>
#include <vector>

#include "help/help.h"
#include "help/help_files.h"

namespace norva {

// Shows the window on help.HelpTopic (the default topic when HelpTopic is
// not a topic record) and returns when the user leaves it. Nothing happens
// when the topic file cannot be opened.
void RunHelpWindow(Help& help, int slot);

}  // namespace norva
