/*
 * Loads creators from a master file and a personal file into one numbered list behind two fixed
 * entries, and turns that list back into the bytes of either file. A load resets the list, adds
 * the master records, marks the boundary, adds the personal records and sorts them all by name
 * from entry 3. The file tag on each entry survives the sort and decides where it is written.
 * Records that find no room wait in the overflow vectors, which numbering and writing also read.
 * Writing replaces a file whole, so the list has to be loaded first.
 */
#include "store/creator_names.h"

#include <algorithm>

#include "store/record_file.h"
#include "store/runtime_error.h"
#include "store/save.h"

namespace norva {
namespace {

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Reads every record of an existing creator file; false when it does not exist.
bool ReadCreatorFile(FileSystem& fs, const std::string& host, const std::string& shown,
                     std::vector<CreatorRecord>& out) {
  RecordFile f(fs, host, shown, CreatorRecord::kSize);
  if (!f.Open(OpenMode::kRead)) return false;
  uint8_t buf[CreatorRecord::kSize];
  out.reserve(static_cast<size_t>(f.count()));
  for (uint64_t i = 0; i < f.count(); ++i) {
    f.Read(i, buf);
    out.push_back(CreatorRecord::DecodeFrom(buf));
  }
  f.Close();
  return true;
}

}  // namespace

CreatorListSetup DatabaseCreatorSetup() { return {1700, "", "<<< CLEAR CURRENT >>>", true}; }
// Room for both files whole (each holds up to 1700 in the other programs), so
// that no credit of a creator beyond a fixed share is lost from the export.
CreatorListSetup ExportCreatorSetup() {
  return {kExportCreatorCapacity, "<<< NEW ", "<<< CLEAR CURRENT >>>", false};
}
CreatorListSetup EditorCreatorSetup() {
  // The editor writes the personal file when it ends, never before.
  return {1700, "<<< NO ENTRY >>>", "<<< NEW ENTRY >>>", false, false};
}

CreatorNameList::CreatorNameList(CreatorListSetup setup) : setup_(std::move(setup)) {
  // Reset fills the first two slots unconditionally, so a capacity of 0 or 1 is raised to 2.
  if (setup_.capacity < 2) setup_.capacity = 2;
  Reset();
}

void CreatorNameList::Reset() {
  // The vector gets its full capacity at once, so Add only fills a slot and references from
  // entry() are not moved by it.
  entries_.assign(setup_.capacity, CreatorEntry{});
  entries_[0] = {1, CountedString<23>(setup_.entry1)};
  entries_[1] = {2, CountedString<23>(setup_.entry2)};
  count_ = 2;
  // The fixed entries hold numbers 1 and 2, so with no creators loaded NextCreatorNumber gives 3.
  maxCreatorNumber_ = 2;
  masterBoundary_ = 2;
  overflowMaster.clear();
  overflowPersonal.clear();
}

bool CreatorNameList::Add(uint16_t number, std::string_view name, CreatorFile file) {
  if (count_ >= setup_.capacity) return false;
  // count_ is also the zero-based index of the next slot: at count 2 the creator goes to
  // entries_[2], which is entry(3).
  entries_[count_] = {number, CountedString<23>(TrimRight(name)), file};
  ++count_;
  NoteNumber(number);
  return true;
}

uint16_t CreatorNameList::FindNumber(uint16_t number) const {
  // Starting at 3 keeps the fixed entries from matching 1 or 2. When two creators share a number,
  // the lower entry wins.
  for (uint16_t i = 3; i <= count_; ++i)
    if (entry(i).number == number) return i;
  return 0;
}

CreatorLoadResult LoadCreatorNames(const DataFiles& files, CreatorNameList& list,
                                   const CreatorLoadProgress& progress) {
  CreatorLoadResult result;
  list.Reset();

  std::vector<CreatorRecord> master;
  std::string masterHost = files.ProgramFile(kMasterReadFile);
  if (!ReadCreatorFile(files.fs(), masterHost, std::string(kMasterReadFile), master)) {
    result.masterMissing = true;
    if (!list.setup().continueWithoutMaster) return result;
  }
  for (const CreatorRecord& r : master) {
    // An emptied record takes neither a slot nor an overflow place, because Add is tried only for
    // a name that is not empty.
    if (!r.name.empty() && !list.Add(r.number, r.name.view(), CreatorFile::kMaster)) {
      list.overflowMaster.push_back(r);
      result.overflow = true;
    }
    if (progress) progress(CreatorFile::kMaster, list);
  }
  // This has to come before the first personal record is added: 40 master creators give a boundary
  // of 42.
  list.EndMasterPart();

  std::vector<CreatorRecord> personal;
  std::string personalHost = files.HostPath(kAuthorsReadFile);
  std::string personalShown = files.DosName(kAuthorsReadFile);
  // The read stands first in the condition, so it runs whatever the setup says, and a file is
  // created only when there was none to read.
  if (!ReadCreatorFile(files.fs(), personalHost, personalShown, personal) &&
      list.setup().createMissingPersonal) {
    RecordFile f(files.fs(), personalHost, personalShown, CreatorRecord::kSize);
    f.Create();
    f.Close();
  }
  bool havePrevious = false;
  // The last personal record kept, in the list or in overflow. Emptied records do not replace it,
  // so a name repeated after one is still dropped, whatever its number.
  CreatorRecord previous;
  for (const CreatorRecord& r : personal) {
    // Consecutive repeats are dropped, compared as stored (blanks included).
    if (!r.name.empty() && !(havePrevious && r.name == previous.name)) {
      havePrevious = true;
      previous = r;
      if (!list.Add(r.number, r.name.view())) {
        list.overflowPersonal.push_back(r);
        result.overflow = true;
      }
    }
    if (progress) progress(CreatorFile::kPersonal, list);
  }
  if (list.Count() > 3) SortCreators(list, 3, list.Count());
  return result;
}

void SortCreators(CreatorNameList& list, uint16_t lo, uint16_t hi) {
  if (lo < 1 || hi > list.Count() || lo >= hi) return;
  std::vector<CreatorEntry> range;
  for (uint16_t i = lo; i <= hi; ++i) range.push_back(list.entry(i));
  // std::sort is not stable, so creators with equal names may change places. Each entry moves
  // whole, keeping its number and file.
  std::sort(range.begin(), range.end(),
            [](const CreatorEntry& a, const CreatorEntry& b) { return a.name < b.name; });
  for (uint16_t i = lo; i <= hi; ++i) list.entry(i) = range[i - lo];
}

uint16_t FindCreatorName(const CreatorNameList& list, std::string_view name) {
  const CountedString<23> wanted(name);
  for (uint16_t i = 3; i <= list.Count(); ++i) {
    if (list.entry(i).name == wanted) return i;
  }
  return 0;
}

bool IsNewCreatorName(const CreatorNameList& list, uint16_t number, std::string_view name) {
  return number != 0 && FindCreatorName(list, name) == 0;
}

uint16_t NextCreatorNumber(const CreatorNameList& list) {
  uint16_t highest = list.HighestNumber();
  // entry() allows a number to be changed without NoteNumber, and overflow records never reach it,
  // so both are scanned besides the noted highest.
  for (uint16_t i = 3; i <= list.Count(); ++i) highest = std::max(highest, list.entry(i).number);
  for (const auto* overflow : {&list.overflowMaster, &list.overflowPersonal})
    for (const CreatorRecord& r : *overflow) highest = std::max(highest, r.number);
  // Adding one to 65535 would wrap around, so 0 reports that no number is left; 65534 still gives
  // 65535.
  return highest == UINT16_MAX ? 0 : static_cast<uint16_t>(highest + 1);
}

std::vector<uint8_t> CreatorFileBytes(const CreatorNameList& list, CreatorFile which) {
  std::vector<uint8_t> bytes;
  auto put = [&](uint16_t number, std::string_view name) {
    CreatorRecord r;
    r.number = number;
    r.name = CountedString<23>(TrimRight(name));
    // The offset is taken before the resize, which may move the buffer, so the address is formed
    // only afterwards.
    size_t at = bytes.size();
    bytes.resize(at + CreatorRecord::kSize);
    r.EncodeTo(bytes.data() + at);
  };
  for (uint16_t i = 3; i <= list.Count(); ++i) {
    const CreatorEntry& e = list.entry(i);
    if (e.file == which) put(e.number, e.name.view());
  }
  bool master = which == CreatorFile::kMaster;
  for (const CreatorRecord& r : master ? list.overflowMaster : list.overflowPersonal)
    put(r.number, r.name.view());
  return bytes;
}

// The write names differ from the read names only in case. Path resolution ignores case, so an
// existing file is replaced under its own spelling instead of gaining a twin.
std::string CreatorWritePath(const DataFiles& files, CreatorFile which) {
  return which == CreatorFile::kMaster ? files.ProgramFile(kMasterWriteFile)
                                       : files.HostPath(kAuthorsWriteFile);
}

std::string CreatorWriteName(const DataFiles& files, CreatorFile which) {
  return which == CreatorFile::kMaster ? std::string(kMasterWriteFile)
                                       : files.DosName(kAuthorsWriteFile);
}

void WriteCreatorFile(const DataFiles& files, const CreatorNameList& list, CreatorFile which) {
  std::string host = CreatorWritePath(files, which);
  std::string shown = CreatorWriteName(files, which);
  // Built once before the save begins, so both tries write the same bytes.
  std::vector<uint8_t> bytes = CreatorFileBytes(list, which);

  // A failed create is tried once more; the old file stays whole until the
  // new one is complete.
  Save save(files);
  try {
    ReplaceWholeFile(files.fs(), host, shown, bytes);
  } catch (const RuntimeError&) {
    // An error from this second try is not caught here: it leaves the function before Commit is
    // reached.
    ReplaceWholeFile(files.fs(), host, shown, bytes);
  }
  save.Commit();
}

}  // namespace norva
