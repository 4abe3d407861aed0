// What a program that prints from its help sets up before its start-up: the
// program directory (the current one), DOS-style names over the file system,
// the printer ports and the help viewer printing on them.
#pragma once

#include <string>

#include "help/help.h"
#include "screen/screen.h"
#include "startup/printer.h"
#include "store/dos_path.h"
#include "store/fs.h"

namespace norva {

struct ProgramServices {
  // Throws RuntimeError when the current directory cannot be read.
  ProgramServices(Screen& screen, FileSystem& fs);
  ProgramServices(const ProgramServices&) = delete;
  ProgramServices& operator=(const ProgramServices&) = delete;

  FileSystem& fs;
  const std::string programDir;
  DosPaths paths;
  PrinterPorts printer;
  Help help;
};

}  // namespace norva
