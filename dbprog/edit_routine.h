// The edit routine: browse one title's entries, edit them in memory, bulk
// update, delete the title, save.
#pragma once

namespace norva {

struct DbProgram;

// The whole routine behind "  Edit issue information".
void EditRoutine(DbProgram& prog);

}  // namespace norva
