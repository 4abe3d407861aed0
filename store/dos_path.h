// DOS-style file names on a case-sensitive Linux file system.
//
// The programs spell names the DOS way: "C:\NORVA" + "\main_1.nrv", or a bare
// "MST_AUTH.NRV" in the current directory. DosPaths turns such a name into a
// host path:
//  - '\' and '/' both separate components;
//  - "X:" maps drive X to a host directory (C: defaults to $HOME; any letter
//    is set by the environment variable NORVA_DRIVE_X); a drive without a
//    mapping resolves to "" (every file operation on it fails as not found);
//  - a name beginning with '/' is a host absolute path; one beginning with '\'
//    starts at the root of drive C:; any other name is relative to the current
//    directory;
//  - every component is matched case-insensitively (ASCII) against the
//    directory listing (a directory spelt exactly is taken as it is), so a
//    MAIN_1.NRV copied from a DOS disk and a main_1.nrv made here are both
//    found; a component that does not exist keeps the program's spelling, so
//    new files get it;
//  - a file whose name is held twice in its directory, in two spellings that
//    differ only in case, is refused: Resolve throws RuntimeError naming both;
//  - a directory on the way that exists but cannot be listed is the
//    RuntimeError "list <dir>": a name is never guessed.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "store/fs.h"

namespace norva {

class JournaledFileSystem;

struct DriveMap {
  // Upper-case drive letter -> host directory.
  std::map<char, std::string> drives;
};

// C: from $HOME, and every NORVA_DRIVE_<letter> variable that is set.
DriveMap DriveMapFromEnvironment();

class DosPaths {
 public:
  // currentDirectory is a host path (absolute); relative names start there.
  DosPaths(FileSystem& fs, DriveMap drives, std::string currentDirectory);

  // The host path that the DOS-style name reaches; see the file comment.
  // Throws RuntimeError for a name held twice in two spellings.
  std::string Resolve(std::string_view dosName) const;

  // The file system for the programs' files: the one given, with every
  // change made during a save journaled (store/save.h).
  FileSystem& fs() const;
  JournaledFileSystem& journaled() const { return *journaled_; }
  const std::string& currentDirectory() const { return current_; }
  void SetCurrentDirectory(std::string hostPath) { current_ = std::move(hostPath); }
  const DriveMap& driveMap() const { return drives_; }

 private:
  FileSystem* fs_;
  std::shared_ptr<JournaledFileSystem> journaled_;
  DriveMap drives_;
  std::string current_;
};

// The files of one data directory. `dataPath` is the DOS-style DataPath as
// the user chose it; file names are DataPath followed by a backslash-led name.
class DataFiles {
 public:
  DataFiles(const DosPaths& paths, std::string dataPath)
      : paths_(&paths), dataPath_(std::move(dataPath)) {}
  DataFiles(const DosPaths&& paths, std::string dataPath) = delete;  // would dangle

  FileSystem& fs() const { return paths_->fs(); }
  const DosPaths& paths() const { return *paths_; }
  const std::string& dataPath() const { return dataPath_; }
  // DataPath + leaf (leaf starts with a backslash, e.g. "\main_1.nrv").
  std::string DosName(std::string_view leaf) const { return dataPath_ + std::string(leaf); }
  std::string HostPath(std::string_view leaf) const { return paths_->Resolve(DosName(leaf)); }
  // A file of the program directory (the current directory), e.g. "MST_AUTH.NRV".
  std::string ProgramFile(std::string_view name) const { return paths_->Resolve(name); }

 private:
  const DosPaths* paths_;
  std::string dataPath_;
};

// The names as the programs spell them.
inline constexpr std::string_view kTitle1File = "\\title1.nrv";
inline constexpr std::string_view kTitle2File = "\\title2.nrv";
inline constexpr std::string_view kTitle3File = "\\title3.nrv";
inline constexpr std::string_view kMain1File = "\\main_1.nrv";
inline constexpr std::string_view kMain2File = "\\main_2.nrv";
inline constexpr std::string_view kAuthorsReadFile = "\\AUTHORS.nrv";
inline constexpr std::string_view kAuthorsWriteFile = "\\authors.nrv";
inline constexpr std::string_view kMasterReadFile = "MST_AUTH.NRV";
inline constexpr std::string_view kMasterWriteFile = "MST_auth.nrv";

}  // namespace norva
