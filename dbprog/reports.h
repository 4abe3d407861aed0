// The report menu: reports built as lines of text from the inventory, shown
// in a scrolling viewer, sent to the printer port or written to a text file.
#pragma once

namespace norva {

struct DbProgram;

// "  Go to Report Menu": loops over the report menu until the user returns
// to the main menu.
void ReportMenu(DbProgram& prog);

}  // namespace norva
