// Maintenance functions of the main menu: respelling a title, its
// description, the password, and the printer and option settings.
// Each receives the program state and leaves the title directory, the
// database totals and the screen ready for the menu to redraw itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "startup/pointer_file.h"
#include "store/title_directory.h"

namespace norva {

struct DbProgram;

// "  Respell title name": picks a title, takes a new name (upper case, 1 to
// 40 characters, not the name of another title), moves the title to its new
// place in name order and rewrites TITLE1.NRV. The entries keep their title
// number.
void RespellTitleName(DbProgram& prog);

// "  Update title description": picks a title and edits its six lines.
void UpdateTitleDescription(DbProgram& prog);

// "  Change password": asks the current password when one is set, then the
// new one twice; an empty new password switches the password off. Only the
// hash is written to NVX_PNTR.NRV.
void ChangePassword(DbProgram& prog);

// "  Printer/Options setup": the printer port, the confirmation mode, the
// equal-entry mode, the tall-screen option and the fourteen condition
// factors; the settings are written back to NVX_PNTR.NRV.
void PrinterOptionsSetup(DbProgram& prog);

}  // namespace norva

// The parts of the maintenance functions that need no screen.

namespace norva {

enum class NewNameCheck { kOk, kEmpty, kUnchanged, kReserved, kTaken };
// Whether `name` may become the name of title `number`.
NewNameCheck CheckNewTitleName(const TitleDirectory& dir, uint16_t number, std::string_view name);

// Gives the first title numbered `number` its new name and moves it to its
// place in name order (behind equal names). False when there is no such title.
bool RenameTitle(TitleDirectory& dir, uint16_t number, std::string_view newName);

// A condition factor as the options screen shows it: three decimals.
std::string FactorFieldText(double factor);
// Digits with at most one point and three decimals, 0 to 9.99.
bool ParseFactorField(std::string_view text, double* factor);

// What the options screen edits. Fields left as shown keep what the pointer
// file holds.
struct OptionEdits {
  char keepEqualEntriesApart = 'A';
  bool keepEqualChanged = false;  // a letter other than A or S stays when untouched
  char extendedScreen = 'N';
  bool extendedScreenChanged = false;
  ConditionFactors factors;
};
// The settings to write: those of the file as read, with the edits applied.
PointerSettings ApplyOptionEdits(PointerSettings onDisk, const OptionEdits& edits);

}  // namespace norva
