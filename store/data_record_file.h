// The record file of one file of a data directory: where its bytes are and
// the name the program spells it with, shown in errors.
#pragma once

#include <memory>
#include <string_view>

#include "store/dos_path.h"
#include "store/record_file.h"

namespace norva {

// leaf: a backslash-led name such as kMain1File.
inline RecordFile DataRecordFile(const DataFiles& files, std::string_view leaf, size_t recordSize) {
  return RecordFile(files.fs(), files.HostPath(leaf), files.DosName(leaf), recordSize);
}

template <class R>
RecordFile DataRecordFile(const DataFiles& files, std::string_view leaf) {
  return DataRecordFile(files, leaf, R::kSize);
}

// The same on the heap, for a reader that keeps it open across operations.
template <class R>
std::unique_ptr<RecordFile> NewDataRecordFile(const DataFiles& files, std::string_view leaf) {
  return std::make_unique<RecordFile>(files.fs(), files.HostPath(leaf), files.DosName(leaf),
                                      R::kSize);
}

}  // namespace norva
