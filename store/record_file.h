// A file of fixed-size records addressed by number, on the FileSystem.
//
// Access is buffered: reads fill a block cache with large sequential reads,
// writes stay in the cache until Flush/Close or eviction, so a sweep over a
// file costs a handful of system calls, not one per record. Every failure
// throws RuntimeError "Runtime error N at <operation> <file>", where <file> is
// the DOS-style name the program used.
//
// The record count is the file size divided by the record size; trailing
// bytes of a partial record are not a record (reading there is error 100,
// writing or appending there overwrites them).
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/fs.h"
#include "store/runtime_error.h"

namespace norva {

class RecordFile {
 public:
  // hostPath: where the bytes are; displayName: the name shown in errors.
  RecordFile(FileSystem& fs, std::string hostPath, std::string displayName, size_t recordSize);
  ~RecordFile();  // closes without reporting; call Close() to have errors thrown
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens an existing file. Returns false when it does not exist (and only
  // then); any other failure throws.
  bool Open(OpenMode mode);
  // Creates the file, or empties it when it exists; opened read-write.
  void Create();
  // Opens read-write; a missing file is created holding `initialRecords`
  // copies of `blank` (0 for an empty file). Returns true when it was created.
  bool OpenOrCreate(const uint8_t* blank, uint64_t initialRecords,
                    OpenMode mode = OpenMode::kReadWrite);

  bool isOpen() const { return file_ != nullptr; }
  uint64_t count() const { return count_; }
  size_t recordSize() const { return recordSize_; }
  const std::string& displayName() const { return displayName_; }
  const std::string& hostPath() const { return hostPath_; }

  // Records per cache block: large (the default) for sweeps, small for
  // walks that jump about, such as following a chain. Drops the cache.
  void SetBlockRecords(size_t records);
  // Blocks the cache holds at most (16 unless set): a reader that sweeps
  // the file once front to back needs one, and each block more is memory
  // the system must find and clear for nothing.
  void SetCacheBlocks(size_t blocks);
  // For a writer that fills a large file front to back: until the file is
  // closed, blocks leaving the cache, and each block as soon as the file
  // grows past it, are written on a thread of its own, which then starts
  // the disk's write-back of the pages finished, so that neither the copy
  // into the system's cache nor most of the final sync wait on the
  // writer. What the file holds is exactly as without it; a
  // failed write is thrown at the next call that waits for the thread
  // (one that reads the file, Flush, Close) or writes out another block.
  // Without a thread to be had the writes stay on the caller's.
  void SetWriteBehind();

  // Reads record n into out (recordSize bytes); n >= count() is error 100.
  void Read(uint64_t n, uint8_t* out);
  // Reads records first .. first+n-1 straight into out, past the cache, for
  // a reader that keeps blocks of its own; each must exist (else error 100).
  void ReadRecords(uint64_t first, uint64_t n, uint8_t* out);
  // Record n in place, valid until the next call on this file.
  const uint8_t* View(uint64_t n);
  // Writes record n; n may be count() (the file grows by one record).
  // n > count() is error 100: files never get holes.
  void Write(uint64_t n, const uint8_t* in);
  void Append(const uint8_t* in) { Write(count_, in); }
  // Record n to be written in place, as Write would (n may be count()):
  // the caller fills all recordSize bytes before the next call on this
  // file. Spares a writer that builds records one copy of each.
  uint8_t* Place(uint64_t n);
  // The same for the records from n (n <= count()) on: *placed of them, at
  // least one and at most `want`, as many as n's cache block holds, one
  // behind the other at the pointer returned.
  uint8_t* PlaceRun(uint64_t n, uint64_t want, uint64_t* placed);
  // `count` adjacent records from n on written with one write, past the
  // cache; n may be count() and the run may grow the file.
  void WriteRecords(uint64_t n, const uint8_t* in, uint64_t count);
  // Drops records from n on.
  void Truncate(uint64_t n);
  // Writes the cached changes out.
  void Flush();
  // Flush, Sync when `sync`, then close.
  void Close(bool sync = false);
  // Closes as the destructor does: what the cache holds is dropped, blocks
  // handed to the write-behind thread are written first, nothing reported.
  void Discard() noexcept;

 private:
  struct Block {
    uint64_t index = 0;
    std::vector<uint8_t> bytes;  // the file's bytes of this block, as far as they exist
    size_t dirtyBegin = 0;
    size_t dirtyEnd = 0;  // dirtyBegin == dirtyEnd: clean
  };
  [[noreturn]] void Fail(int code, const std::string& op) const;
  void Check(IoCode code, const char* op) const;
  void RequireOpen(const char* op) const;
  Block& BlockAt(uint64_t index, bool forWrite);
  void FlushBlock(Block& b);
  void DropCache();
  struct WriteBehind;
  // Waits until the thread has written every block handed to it; its
  // first failure is thrown.
  void AwaitWrites();
  // Hands a dirty block's bytes to the thread; returns a buffer for the
  // block that takes its place.
  std::vector<uint8_t> HandOver(Block& victim);
  void StopWriteBehind() noexcept;

  FileSystem* fs_;
  std::string hostPath_;
  std::string displayName_;
  size_t recordSize_;
  std::unique_ptr<RandomFile> file_;
  bool writable_ = false;
  uint64_t count_ = 0;
  uint64_t byteSize_ = 0;  // logical size, cached writes included
  size_t blockBytes_;
  size_t maxBlocks_;
  std::list<Block> blocks_;  // most recently used first
  // The records of the block View used last, for sweeps without a lookup.
  uint64_t hotFirst_ = 0;
  uint64_t hotCount_ = 0;
  const uint8_t* hotData_ = nullptr;
  std::unordered_map<uint64_t, std::list<Block>::iterator> blockIndex_;
  std::unique_ptr<WriteBehind> behind_;
};

// Writes a whole file at once (create, write, close), for writers that build
// a file in memory; throws like RecordFile.
void WriteWholeFile(FileSystem& fs, const std::string& hostPath, const std::string& displayName,
                    const std::vector<uint8_t>& bytes, bool sync);

// Writes the whole file to a temporary beside it, syncs it and renames it over
// hostPath, so the old contents stay whole until the new ones are complete.
void ReplaceWholeFile(FileSystem& fs, const std::string& hostPath, const std::string& displayName,
                      const std::vector<uint8_t>& bytes);

}  // namespace norva
