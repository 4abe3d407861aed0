// The pointer file rewrite that marks a converted data directory: the old
// file is kept beside it as NVX_PNTR.V2 first, so that putting that copy back
// lets the conversion be run again.
#pragma once

#include "startup/pointer_file.h"
#include "store/dos_path.h"

namespace norva {

inline constexpr char kPointerCopyName[] = "NVX_PNTR.V2";

// Keeps the current nvx_pntr.nrv as NVX_PNTR.V2 unless such a copy exists
// already (a copy is never replaced: it may be the only one of the old
// file), then writes the converter's layout with version "3.19". A readable
// password line is hashed in the copy as in the new file; the copy still
// opens with the same password.
void UpdatePointerFile(const DosPaths& paths, PointerSettings* settings);

}  // namespace norva
