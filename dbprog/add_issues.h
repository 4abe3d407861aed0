// Adding new issues: entries are typed title by title, collected in memory
// and stored all at once when the user has no more to enter.
#pragma once

namespace norva {

struct DbProgram;

// The whole flow behind "  Add new issues": title question, entry form,
// confirmation, then processing of everything taken.
void AddNewIssues(DbProgram& prog);

}  // namespace norva
