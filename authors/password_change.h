// Changing the master password: `nvx_edit --master-password`.
#pragma once

namespace norva {

struct Editor;

inline constexpr char kMasterPasswordSwitch[] = "--master-password";

// Asks for the master password, then the new one twice (nothing shown of
// either) and stores it. Returns the exit code: 0 when changed, 1 when not
// (wrong password, an empty new one, or two different ones); the reason is
// queued for standard output.
int RunMasterPasswordChange(Editor& ed);

}  // namespace norva
