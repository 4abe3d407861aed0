#include "startup/data_disk.h"

#include <vector>

#include "startup/text_file.h"
#include "store/records.h"
#include "store/runtime_error.h"
#include "store/save.h"

namespace norva {

namespace {

template <typename Record>
std::string BlankRecords(int count) {
  const auto one = BlankImage<Record>();
  std::string bytes;
  bytes.reserve(one.size() * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) bytes.append(one.begin(), one.end());
  return bytes;
}

std::string BlankFile(std::string_view leaf, int records) {
  if (leaf == kTitle1File) return BlankRecords<TitleRecord>(records);
  if (leaf == kTitle2File) return BlankRecords<TitleTotalsRecord>(records);
  if (leaf == kTitle3File) return BlankRecords<TitleDescriptionLine>(records);
  if (leaf == kMain1File) return BlankRecords<IssueShortRecord>(records);
  return BlankRecords<IssueFullRecord>(records);
}

// The starter creator file; any failure leaves the data disk without one.
void CopyStarterCreators(const DataFiles& data) {
  FileSystem& fs = data.fs();
  const std::string from = data.ProgramFile(kStarterCreatorFile);
  if (!fs.Exists(from)) return;
  try {
    std::string bytes;
    if (ReadWholeFile(fs, from, &bytes, kStarterCreatorFile)) {
      ReplaceWholeFile(fs, data.HostPath(kAuthorsWriteFile), bytes,
                       data.DosName(kAuthorsWriteFile));
    }
  } catch (const RuntimeError&) {
  }
}

}  // namespace

bool DataFilesPresent(const DataFiles& data) {
  FileSystem& fs = data.fs();
  return fs.Exists(data.HostPath(kTitle1File)) && fs.Exists(data.HostPath(kTitle3File)) &&
         fs.Exists(data.HostPath(kMain2File));
}

PointerReadResult PrepareDataDisk(const DataFiles& data) {
  // The new disk is whole or not there: a half-prepared one would pass the
  // data-file check next time.
  Save save(data);
  PointerReadResult pointer = ReadPointerFile(data);
  FileSystem& fs = data.fs();
  if (!fs.Exists(data.HostPath(kAuthorsReadFile))) CopyStarterCreators(data);
  for (const NewDiskFile& file : kNewDiskFiles) {
    const std::string host = data.HostPath(file.leaf);
    if (fs.Exists(host)) continue;
    // Written whole beside the final name and then renamed, so a failure
    // never leaves a short file that the next check would take as data.
    ReplaceWholeFile(fs, host, BlankFile(file.leaf, file.records), data.DosName(file.leaf));
  }
  save.Commit();
  return pointer;
}

}  // namespace norva
