// The data-file check and the preparation of a new data disk.
#pragma once

#include <string_view>

#include "startup/pointer_file.h"
#include "store/dos_path.h"

namespace norva {

// Blank records of each file of a new data directory, in the order written.
struct NewDiskFile {
  std::string_view leaf;  // DataPath + leaf
  int records;
};
inline constexpr NewDiskFile kNewDiskFiles[] = {
    {kTitle1File, 10}, {kTitle2File, 25}, {kTitle3File, 10}, {kMain1File, 50}, {kMain2File, 50},
};
inline constexpr char kStarterCreatorFile[] = "darlo.nrv";

// The directory is ready when "\title1.nrv", "\title3.nrv" and
// "\main_2.nrv" all exist.
bool DataFilesPresent(const DataFiles& data);

// PrepareDataDisk: reads (or creates) the pointer file, copies darlo.nrv
// from the program directory to "\authors.nrv" when the data directory has
// no AUTHORS.NRV (a failed copy is not reported), and writes the blank
// files. Only missing files are made: an existing data file or creator file
// is never touched, so preparing a half-filled directory cannot overwrite
// or cut short anything already there. I/O errors raise RuntimeError.
PointerReadResult PrepareDataDisk(const DataFiles& data);

}  // namespace norva
