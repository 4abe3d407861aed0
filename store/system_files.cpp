/*
 * Refuses output targets by name: the path is resolved, its last part lowered, and the result
 * checked against the data-file names in whatever directory and against the shipped names in the
 * program directory.
 */
#include "store/system_files.h"

#include <cctype>

namespace norva {
namespace {

std::string LowerLeaf(const std::string& path) {
  std::string leaf = path.substr(path.find_last_of('/') + 1);
  for (char& c : leaf) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return leaf;
}

bool DataDirectoryName(const std::string& leaf) {
  // Every file a data directory holds ends in ".nrv", and the journal.
  return (leaf.size() >= 4 && leaf.compare(leaf.size() - 4, 4, ".nrv") == 0) ||
         leaf == "nvx_save.jnl";
}

// What an installation puts into the program directory besides *.nrv.
bool ShippedName(const std::string& leaf) {
  static const char* const kShipped[] = {"norvaprg", "nvx_expo",  "nvxconv3", "nvx_edit",
                                         "nvxmenu",  "nvx_check", "norva"};
  for (const char* name : kShipped)
    if (leaf == name) return true;
  // rfind from position 0 tests the start of the name alone: "norvaprg.x" matches, "norvaprg2.x"
  // does not.
  return leaf.rfind("norvaprg.", 0) == 0;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool IsSystemFile(FileSystem& fs, const std::string& hostPath, const std::string& programDir) {
  if (hostPath.empty()) return false;
  std::string real;
  // A path that cannot be resolved is judged as spelled.
  if (fs.RealPath(hostPath, &real) != 0) real = hostPath;
  std::string program;
  if (fs.RealPath(programDir.empty() ? "." : programDir, &program) != 0) program = programDir;
  if (DirectoryOf(real) == program && ShippedName(LowerLeaf(real))) return true;
  // Both spellings count: a link named "a.nrv" is refused even when it leads to a file of another
  // name.
  return DataDirectoryName(LowerLeaf(real)) || DataDirectoryName(LowerLeaf(hostPath));
}

}  // namespace norva
