// Maintenance functions of the main menu: respelling a title, its
// description, the password, and the printer and option settings.
// Each receives the program state and leaves the title directory, the
// database totals and the screen ready for the menu to redraw itself.
#pragma once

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
