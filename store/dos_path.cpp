/*
 * Turns DOS-style names into host paths. The start of a name picks the directory to begin in, and
 * the walk then adds one component at a time, matching it against the directory listing without
 * regard to case. These lookups use the plain file system, while callers of fs() get the journaled
 * one built over it.
 */
#include "store/dos_path.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "store/runtime_error.h"
#include "store/save.h"

namespace norva {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

std::string Join(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

// "/a/b" gives "/a", and both "/a" and "/" give "/", so ".." never climbs above the root.
std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return path;
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

DriveMap DriveMapFromEnvironment() {
  DriveMap map;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    map.drives['C'] = home;
  // Runs after HOME is taken, so NORVA_DRIVE_C replaces the default for drive C.
  for (char c = 'A'; c <= 'Z'; ++c) {
    std::string var = std::string("NORVA_DRIVE_") + c;
    if (const char* dir = std::getenv(var.c_str()); dir != nullptr && *dir != '\0')
      map.drives[c] = dir;
  }
  return map;
}

// Only a pointer to fs is kept, so it must outlive this object. Copies share one journaled file
// system.
DosPaths::DosPaths(FileSystem& fs, DriveMap drives, std::string currentDirectory)
    : fs_(&fs),
      journaled_(std::make_shared<JournaledFileSystem>(fs)),
      drives_(std::move(drives)),
      current_(std::move(currentDirectory)) {}

FileSystem& DosPaths::fs() const { return *journaled_; }

std::string DosPaths::Resolve(std::string_view name) const {
  std::string cur;
  std::string_view rest;
  auto drive = [&](char letter) -> std::string {
    auto it = drives_.drives.find(Upper(letter));
    return it == drives_.drives.end() ? std::string() : it->second;
  };
  if (!name.empty() && name[0] == '/') {
    cur = "/";
    rest = name.substr(1);
  } else if (name.size() >= 2 && name[1] == ':' &&
             ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    // No current directory is kept per drive: "C:x" and "C:\x" both start at the directory mapped
    // to C.
    cur = drive(name[0]);
    rest = name.substr(2);
  } else if (!name.empty() && name[0] == '\\') {
    cur = drive('C');
    rest = name.substr(1);
  } else {
    cur = current_;
    rest = name;
  }
  // Has to stop before the walk, since Join would turn an empty start into a path from the host's
  // root.
  if (cur.empty()) return std::string();

  bool existing = true;  // cur exists as far as we know; stop listing once it does not
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && IsSeparator(rest[i])) ++i;
    size_t j = i;
    while (j < rest.size() && !IsSeparator(rest[j])) ++j;
    std::string_view comp = rest.substr(i, j - i);
    i = j;
    if (comp.empty() || comp == ".") continue;
    if (comp == "..") {
      cur = ParentOf(cur);
      continue;
    }
    std::string exact = Join(cur, comp);
    // Trailing separators do not count as a further component, so in "a\b\" the last one is b.
    const bool lastComponent = rest.find_first_not_of("\\/", i) == std::string_view::npos;
    // The file itself is always looked up in the listing: two files that
    // differ only in case are one file to the programs, and using either
    // would silently hide the other.
    if (!existing || (!lastComponent && fs_->Exists(exact))) {
      cur = std::move(exact);
      continue;
    }
    std::vector<DirEntry> entries;
    std::string found;
    IoCode listed = fs_->ListDirectory(cur, &entries);
    // A directory that is there but cannot be listed may hold the name in
    // another case: guessing would create a second file beside it.
    if (listed != 0 && fs_->IsDirectory(cur)) throw RuntimeError(listed, "list " + cur);
    if (listed == 0) {
      // Sorted so that the two names in the error come in the same order however the directory
      // lists them.
      std::sort(entries.begin(), entries.end(),
                [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
      for (const DirEntry& e : entries) {
        if (!SameIgnoringCase(e.name, comp)) continue;
        if (!found.empty())
          throw RuntimeError(kErrAccessDenied, found + " and " + e.name + " in " + cur);
        // The loop goes on after a match, even an exact one, because a second spelling may still
        // follow.
        found = e.name;
      }
    }
    if (found.empty()) {
      // Nothing can lie below a missing component, so the names after it are joined as spelled,
      // without a listing.
      existing = false;
      cur = std::move(exact);
    } else {
      cur = Join(cur, found);
    }
  }
  return cur;
}

}  // namespace norva
