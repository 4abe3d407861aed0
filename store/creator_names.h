// The creators known to a program: the master file MST_AUTH.NRV (program
// directory) and the personal file AUTHORS.NRV (data directory), read into
// one list behind two fixed command entries.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/dos_path.h"
#include "store/records.h"

namespace norva {

enum class CreatorFile { kMaster, kPersonal };

struct CreatorEntry {
  uint16_t number = 0;
  CountedString<23> name;
  // The file the entry was read from, or that a new entry was given to; the
  // writers put it back there. A number says nothing about the file: master
  // numbers need not lie below any count, and emptied records shift counts.
  CreatorFile file = CreatorFile::kPersonal;
};

// What differs between the programs that read the creator files.
struct CreatorListSetup {
  uint16_t capacity = 1700;
  std::string entry1;
  std::string entry2;
  // Without the master file: false, loading stops at once (the program
  // ends); true, the personal file is loaded alone.
  bool continueWithoutMaster = false;
  // A missing personal file is created empty while loading. A program that
  // writes the file anyway when it ends turns this off, so that a run that
  // stops early leaves the data directory as it found it.
  bool createMissingPersonal = true;
};
// 1700; entry 1 is set before every pick; goes on without the master file,
// whose creators it never writes.
CreatorListSetup DatabaseCreatorSetup();
// The two fixed entries, then room for both files of 1700 names whole.
inline constexpr uint16_t kExportCreatorCapacity = 2 + 2 * 1700;
CreatorListSetup ExportCreatorSetup();  // kExportCreatorCapacity
CreatorListSetup EditorCreatorSetup();  // 1700; a missing personal file stays missing

// Entries are numbered from 1 as in the list's users: entry(1) and entry(2)
// are the fixed ones, entry(3)..entry(count) the creators in name order.
class CreatorNameList {
 public:
  explicit CreatorNameList(CreatorListSetup setup = DatabaseCreatorSetup());

  // Clears every entry, then sets the two fixed entries; count 2.
  void Reset();
  CreatorEntry& entry(uint16_t n) { return entries_.at(n - 1u); }
  const CreatorEntry& entry(uint16_t n) const { return entries_.at(n - 1u); }
  uint16_t capacity() const { return setup_.capacity; }
  const CreatorListSetup& setup() const { return setup_; }
  // Appends at count + 1; false (nothing changed) when the list is full.
  bool Add(uint16_t number, std::string_view name, CreatorFile file = CreatorFile::kPersonal);
  // The file an entry would belong to by its number and masterBoundary. The
  // writers do not use it (they go by CreatorEntry::file).
  CreatorFile FileOf(uint16_t number) const {
    return number > masterBoundary_ ? CreatorFile::kPersonal : CreatorFile::kMaster;
  }
  // Entry number (3..count) of the creator numbered `number`, 0 when none.
  uint16_t FindNumber(uint16_t number) const;

  // The counters through operations: entries in use (the fixed two
  // included), room left, and the highest creator number given out.
  uint16_t Count() const { return count_; }
  int Room() const { return static_cast<int>(capacity()) - static_cast<int>(count_); }
  uint16_t HighestNumber() const { return maxCreatorNumber_; }
  // Notes a number as given out; the highest one never goes down.
  void NoteNumber(uint16_t number) {
    if (number > maxCreatorNumber_) maxCreatorNumber_ = number;
  }
  // masterBoundary: the entry count right after the master file was read.
  uint16_t MasterBoundary() const { return masterBoundary_; }
  // Ends the master file's part of the list at the entries now in it, as
  // loading does once the master file is read.
  void EndMasterPart() { masterBoundary_ = count_; }

  // Records read from a file that did not fit the list; writers append them
  // unchanged, so a file is never rewritten short.
  std::vector<CreatorRecord> overflowMaster;
  std::vector<CreatorRecord> overflowPersonal;

 private:
  uint16_t count_ = 2;
  uint16_t maxCreatorNumber_ = 2;
  uint16_t masterBoundary_ = 2;
  CreatorListSetup setup_;
  std::vector<CreatorEntry> entries_;
};

struct CreatorLoadResult {
  // MST_AUTH.NRV is not in the program directory. The list holds the
  // personal file alone (masterBoundary 2) when the setup goes on without the
  // master, and only the fixed entries (the personal file untouched) when not.
  bool masterMissing = false;
  // Some records did not fit the capacity (kept in the overflow lists).
  bool overflow = false;
};

// Fills the list from both files. A missing personal file is created empty;
// an existing file that cannot be read ends with the runtime error, so it is
// never replaced by an empty one.
// progress, when given, is called after every record read (skipped ones
// too), with the file being read.
using CreatorLoadProgress = std::function<void(CreatorFile, const CreatorNameList&)>;
CreatorLoadResult LoadCreatorNames(const DataFiles& files, CreatorNameList& list,
                                   const CreatorLoadProgress& progress = {});

// Sorts entries lo..hi (entry numbers, inclusive) by name, number with name.
void SortCreators(CreatorNameList& list, uint16_t lo, uint16_t hi);

// True when number is not 0 and no entry 3..count has exactly this name (cut
// to 23 characters).
bool IsNewCreatorName(const CreatorNameList& list, uint16_t number, std::string_view name);
// The entry (3..count) holding exactly this name (cut to 23 characters), 0
// when none does.
uint16_t FindCreatorName(const CreatorNameList& list, std::string_view name);

// The number for a new creator: one above the highest number read from
// either file or given since (overflow records included), so it is unique
// across both files. 0 when no 16-bit number is left.
uint16_t NextCreatorNumber(const CreatorNameList& list);

// The bytes of one creator file: the entries 3..count whose file is `which`
// (trailing blanks removed; an emptied name gives an empty record), then
// that file's overflow records.
std::vector<uint8_t> CreatorFileBytes(const CreatorNameList& list, CreatorFile which);

// Host path and shown name of the file `which` is written to.
std::string CreatorWritePath(const DataFiles& files, CreatorFile which);
std::string CreatorWriteName(const DataFiles& files, CreatorFile which);

// Writes CreatorFileBytes of `which`. The personal file goes to
// DataPath + "\authors.nrv", the master file to "MST_auth.nrv" in the program
// directory. Creating is tried twice before the runtime error.
void WriteCreatorFile(const DataFiles& files, const CreatorNameList& list, CreatorFile which);
inline void SaveCreatorFile(const DataFiles& files, const CreatorNameList& list) {
  WriteCreatorFile(files, list, CreatorFile::kPersonal);
}

}  // namespace norva
