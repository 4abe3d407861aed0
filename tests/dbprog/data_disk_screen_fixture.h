// The database program on a headless screen with an in-memory file system:
// the program directory /prog (no help files) and a data directory /data
// prepared as a new data disk.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dbprog/program.h"
#include "help/help.h"
#include "startup/data_disk.h"
#include "startup/printer.h"
#include "store/dos_path.h"
#include "store/fs.h"
#include "tests/support/headless.h"

namespace norva::test {

class DataDiskScreenTest : public ::testing::Test {
 protected:
  DataDiskScreenTest() {
    fs_->MakeDirectory("/prog");
    fs_->MakeDirectory("/data");
    prog_.dataPath = "/data";
    prog_.pointer = PrepareDataDisk(prog_.files()).settings;
  }

  HeadlessScreen h_;
  std::unique_ptr<FileSystem> fs_ = NewMemFileSystem();
  DosPaths paths_{*fs_, DriveMap{}, "/prog"};
  Help help_{h_.screen(), *fs_, "/prog"};
  PrinterPorts printer_{*fs_, "/prog", [](const std::string&) { return std::string(); }};
  DbProgram prog_{h_.screen(), help_, paths_, printer_};
};

}  // namespace norva::test
