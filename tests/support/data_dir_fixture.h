// An in-memory installation behind a fault-injecting file system: drive C:
// is /c, the data directory C:\NORVA, the program directory /prog. Tests
// write and read through mem_ and let the code under test go through fault_.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "store/dos_path.h"
#include "store/fault_fs.h"
#include "store/fs.h"

namespace norva::test {

class FaultDataDirTest : public ::testing::Test {
 protected:
  FaultDataDirTest()
      : mem_(NewMemFileSystem()),
        fault_(*mem_),
        paths_(fault_, DriveMap{{{'C', "/c"}}}, "/prog"),
        files_(paths_, "C:\\NORVA") {
    mem_->MakeDirectory("/c");
    mem_->MakeDirectory("/c/NORVA");
    mem_->MakeDirectory("/prog");
  }

  std::unique_ptr<FileSystem> mem_;
  FaultFileSystem fault_;
  DosPaths paths_;
  DataFiles files_;
};

}  // namespace norva::test
