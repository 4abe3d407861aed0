// The database program's side of the creator list: the pick list a credit is
// chosen from, the dialog that adds a new creator, the display form of a
// name, and saving the personal file after an addition.
#pragma once

#include <cstdint>
#include <string>

#include "dbprog/program.h"

namespace norva {

inline constexpr uint16_t kFirstNewCreatorNumber = 1000;
inline constexpr std::string_view kClearCreditEntry = "<<< CLEAR CURRENT >>>";
inline constexpr std::string_view kSelectOnlyEntry = "<<< ENTER = Select >>>";

// Text of entry 1 before a pick: "<<< NEW NAME (n) >>>" with the free room,
// or "<<< ENTER = Select >>>" when new names are not allowed.
std::string FirstEntryText(const CreatorNameList& list, bool allowNew);

// What the pick list decided: the key that ended it (key::kEnter or
// key::kEsc) and, after Enter, the chosen creator number: 1 for entry 1
// without an addition (nothing to change), 2 for the clearing entry. After
// Esc (creator 0) the caller keeps the credit as it was.
struct CreatorPick {
  int endKey = 0;
  uint16_t creator = 0;
};

// Shows the pick list (entries 1 to count) beside the field on `row`, with
// the new-name dialog behind entry 1 when allowNew.
CreatorPick PickCreator(DbProgram& prog, int row, bool allowNew);

// Given names first: "Stan Lee" for a stored "Lee, Stan". Empty for 0 or a
// number not in the list; a name without a comma is shown as it is stored.
CountedString<23> CreatorDisplayName(const CreatorNameList& list, uint16_t number);

// The outcome of offering a typed name to the list.
enum class NewNameResult {
  kAdded,     // appended and sorted; `number` is its new number
  kExisting,  // the name was listed already; `number` is that creator's
  kFull,      // no room beyond the capacity; nothing changed
};
struct NewNameOutcome {
  NewNameResult result = NewNameResult::kFull;
  uint16_t number = 0;
};
// The list side of the dialog: candidate number max(HighestNumber(), 999)+1;
// a listed name credits the listed creator; an addition saves the personal
// file at once.
NewNameOutcome AddCreatorName(DbProgram& prog, std::string_view name);

// True when the name has a capital A-Z and a comma followed by a blank.
bool CreatorNameHasCapital(std::string_view name);
bool CreatorNameHasSurnameComma(std::string_view name);

// The personal file DataPath + "\authors.nrv" from the list.
void SaveCreatorFile(DbProgram& prog);

}  // namespace norva
