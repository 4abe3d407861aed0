// Files of the system that no report or printer output may ever write into:
// what the program directory ships (programs, help and settings files)
// and the inventory, settings and journal files of any data directory.
// Compared as resolved files, so no spelling (case, "..", a link) gets
// round it.
#pragma once

#include <string>

#include "store/fs.h"

namespace norva {

bool IsSystemFile(FileSystem& fs, const std::string& hostPath, const std::string& programDir);

}  // namespace norva
