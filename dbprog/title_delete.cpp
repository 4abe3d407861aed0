/*
 * Drops a deleted title's description by storing an empty set of lines, then sets its first line
 * to -1, meaning none.
 */
#include "dbprog/title_delete.h"

#include "dbprog/program.h"
#include "dbprog/title_description.h"

namespace norva {

void RemoveTitleDescription(const DataFiles& files, uint16_t t) {
  WriteDescription(files, t, DescriptionLines{});
}

void DeleteTitleExtras(DbProgram& prog, uint16_t titleNumber) {
  RemoveTitleDescription(prog.files(), titleNumber);
  StoreFirstLine(prog.directory(), prog.current(), titleNumber, -1);
}

}  // namespace norva
