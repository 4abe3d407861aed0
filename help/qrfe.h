// The QRFE record file engine: numbered short texts (up to 127 characters) in
// a set of three files: data (the texts), entry (entry number -> data
// position) and free-space (a table of 25 reusable gaps).
//
// Data file: a text of length L is L + 1 bytes at its data position: the
// length byte, then the characters (interleaved when the set's option is on:
// odd positions first, then even ones). Zero bytes are free space.
// Entry file: 4-byte records, record n = signed 32-bit data position of entry
// n, or -1 when free. Free-space file: 5-byte records (signed 32-bit
// position, 8-bit length); records 1 to 25 hold the table.
// Entry 0 holds the header: 54 identification characters and one character
// whose code is the set's maximum record length (maxLen, 5 to 128).
//
// One engine manages one open set, addressed as slot 1. Results follow the
// engine's conventions: negative numbers are error codes, reads return an
// error text ("\x7F\xEC" "Error: -" + digit) instead of a text.
// File errors other than the trial opens throw RuntimeError.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "store/fs.h"

namespace norva {

// 54 characters beginning and ending with 7F EC, no zero byte.
extern const char kQrfeIdentification[];
inline constexpr int kQrfeIdentificationLength = 54;

inline constexpr int kQrfeTableSize = 25;
inline constexpr int kQrfeBlockSize = 128;
inline constexpr int kQrfeSlot = 1;

// Read statuses, as the digit of the error text.
enum class QrfeStatus : char {
  kOk = '0',
  kNotOpen = '1',
  kBadSlot = '2',
  kTooLong = '3',
  kZeroByte = '4',
  kFreeEntry = '5',
  kBadEntry = '6',
};

// The error text a failing read gives for a status.
std::string QrfeErrorText(QrfeStatus status);
// True when text is an error text (starts with 7F EC followed by "Error: -").
bool IsQrfeErrorText(const std::string& text);

struct QrfeGap {
  int32_t position = -1;
  uint8_t length = 0;
};

class QrfeEngine {
 public:
  // Paths given to QrfeOpen are host paths on fs.
  explicit QrfeEngine(FileSystem& fs);
  ~QrfeEngine();
  QrfeEngine(const QrfeEngine&) = delete;
  QrfeEngine& operator=(const QrfeEngine&) = delete;

  // Resets the state to its initial values; an open set is dropped unclosed.
  void QrfeInit();

  // 1 on success; 0 when the slot is in use; -1 empty extension, -2 two
  // extensions equal, -3 an extension without ".", -5 maxLen < 5, -6 maxLen
  // below the header's, -7 maxLen > 128. A set with any file missing is
  // created anew as a whole.
  int16_t QrfeOpen(const std::string& baseName, const std::string& dataExt,
                   const std::string& entryExt, const std::string& freeExt, uint8_t maxLen,
                   bool keepFreeTable, bool interleave);

  // Opens an existing set for reading only: nothing is ever created, emptied
  // or written. Same results as QrfeOpen, and -8 when a file of the set is
  // missing or cannot be opened for reading. A header recording a smaller
  // maximum than maxLen is accepted as it is.
  int16_t QrfeOpenReadOnly(const std::string& baseName, const std::string& dataExt,
                           const std::string& entryExt, const std::string& freeExt, uint8_t maxLen,
                           bool interleave);

  // The text of the entry, or the error text with its status digit.
  std::string QrfeRead(int slot, int32_t entry);
  // The entry number given to text (cut to maxLen - 1 characters), or -1 / -2.
  int32_t QrfeStore(int slot, const std::string& text);
  // 0, -1 or -2. A free or out-of-range entry changes nothing and gives -3.
  int16_t QrfeDelete(int slot, int32_t entry);
  // Trims trailing zero bytes (never below maxLen + 128), closes the set.
  int16_t QrfeClose(int slot);

  // Inspection, for tests and the check of the builder.
  bool IsOpen() const { return open_; }
  uint8_t maxLen() const { return maxLen_; }
  int32_t entryHint() const { return entryHint_; }
  uint8_t fragmentation() const { return fragmentation_; }
  const QrfeGap* freeTable() const { return table_; }
  int32_t currentPosition() const { return currentPosition_; }
  // Number of records of the entry file (0 when not open).
  int32_t EntryCount();

 private:
  struct Files;

  int16_t ValidateOpen(const std::string& dataExt, const std::string& entryExt,
                       const std::string& freeExt, uint8_t maxLen) const;
  void SetNames(const std::string& baseName, const std::string& dataExt,
                const std::string& entryExt, const std::string& freeExt);
  void CreateSet();
  int32_t QrfeSetEntry(int32_t entry, int32_t position);
  void QrfeWriteFreeTable();
  void LoadFreeTable();
  void QrfeRebuildFreeTable();
  std::string ReadEntry(int32_t entry, QrfeStatus* status);
  void WriteText(int32_t position, const std::string& text, bool interleave);
  void CloseFiles();

  FileSystem& fs_;
  std::unique_ptr<Files> files_;
  std::string baseName_;
  std::string dataExt_ = ".DAT";
  std::string entryExt_ = ".NDX";
  std::string freeExt_ = ".DST";
  std::string dataName_, entryName_, freeName_;
  bool open_ = false;
  bool readOnly_ = false;
  uint8_t maxLen_ = 64;
  bool interleave_ = false;
  int32_t entryHint_ = 0;
  uint8_t fragmentation_ = 0;
  QrfeGap table_[kQrfeTableSize];
  int32_t currentPosition_ = -1;
};

}  // namespace norva
