// The backup command file run by itself, as the menu runs it: in a program
// directory holding CONFIG.NRV, with a home, drive mappings and a backup
// directory of the test's own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/menu/host_files.h"

namespace {

namespace fs = std::filesystem;

using norva::test::Slurp;

// Makes the missing parent directories first, so a test can name a file in a directory that does
// not exist yet. Binary mode keeps \r\n and NUL bytes as given, and the temporary stream closes at
// the end of the statement, so the file is complete before a command reads it.
void Spit(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Each test gets its own root: prog is the working directory and holds CONFIG.NRV, home is what
// drive C: resolves to, and backups takes the archives. SetUp leaves backups out, so a test can
// have it missing or put a plain file in its place.
class BackupCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/norva-back-XXXXXX";
    // mkdtemp writes the unique name over the X's, so name has to be a writable array and is
    // copied to root_ only afterwards.
    ASSERT_NE(mkdtemp(name), nullptr);
    root_ = name;
    fs::create_directories(root_ / "prog");
    fs::create_directories(root_ / "home");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Runs nvx_back with args; its exit status, its output in *out.
  int Back(const std::string& args, std::string* out,
           const std::map<std::string, std::string>& env = {}) {
    // env -i empties the environment, so settings of the person running the tests cannot reach the
    // command file. The single quotes hold paths with blanks together; a path or value must not
    // contain a single quote itself.
    std::string cmd = "cd '" + (root_ / "prog").string() + "' && env -i PATH=/usr/bin:/bin HOME='" +
                      (root_ / "home").string() + "' NORVA_BACKUP_DIR='" +
                      (root_ / "backups").string() + "'";
    for (const auto& [k, v] : env) cmd += " " + k + "='" + v + "'";
    // args goes in unquoted so that it can carry several words; a caller quotes a path inside it.
    // With /dev/null as input a question gets end of file instead of waiting for a terminal.
    cmd += " '" + std::string(NORVA_SOURCE_DIR) + "/menu/shipped/nvx_back' " + args +
           " </dev/null >'" + (root_ / "out").string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    *out = Slurp(root_ / "out");
    return WEXITSTATUS(status);
  }
  // A missing directory gives an empty list, where directory_iterator would throw. The order of
  // the entries is unspecified, so the tests rely on it only with one archive.
  std::vector<fs::path> Archives() {
    std::vector<fs::path> found;
    if (!fs::exists(root_ / "backups")) return found;
    for (const auto& e : fs::directory_iterator(root_ / "backups")) found.push_back(e.path());
    return found;
  }
  void Config(const std::string& text) { Spit(root_ / "prog" / "CONFIG.NRV", text); }

  fs::path root_;
};

TEST_F(BackupCommand, BacksUpTheDirectoriesConfigNamesAsTheProgramsResolveThem) {
  struct Case {
    const char* name;
    std::string config;
    std::map<std::string, std::string> env;
    std::vector<std::string> taken;  // data directories under root_, in archive order
  };
  // In the first case C:\COMICS and c:\comics are one directory, taken once, and C:\GONE does not
  // exist and adds nothing. The '@' in a config or a drive mapping stands for root_, which is
  // known only at run time.
  const Case cases[] = {
      {"current layout, case ignored, repeats once",
       "20261224\r\nC:\\COMICS\r\nc:\\comics\r\nC:\\GONE\r\n",
       {},
       {"home/Comics"}},
      {"converter layout",
       "7\r\n20261224\r\nC:\\COMICS\r\nD:\\\r\nC:\\\r\n",
       {{"NORVA_DRIVE_D", "@/d"}},
       {"home/Comics", "d", "home"}},
      {"Unix line ends and a host path", "20261224\n@/d\n", {}, {"d"}},
  };
  for (const Case& c : cases) {
    fs::remove_all(root_ / "backups");
    Spit(root_ / "home" / "Comics" / "MAIN_1.NRV", "comics");
    Spit(root_ / "d" / "TITLE1.NRV", "drive d");
    std::string config = c.config;
    // Searches from the start after each replacement, so it ends only because root_ itself
    // contains no '@'.
    for (size_t at; (at = config.find('@')) != std::string::npos;)
      config.replace(at, 1, root_.string());
    Config(config);
    std::map<std::string, std::string> env;
    for (auto [k, v] : c.env) {
      if (v[0] == '@') v = root_.string() + v.substr(1);
      env[k] = v;
    }
    std::string out;
    ASSERT_EQ(Back("backup", &out, env), 0) << c.name << "\n" << out;
    const std::vector<fs::path> archives = Archives();
    ASSERT_EQ(archives.size(), 1u) << c.name;
    EXPECT_NE(out.find("Backup written to " + archives[0].string()), std::string::npos) << out;
    EXPECT_EQ(archives[0].filename().string().rfind("norva-backup-", 0), 0u);
    // What the archive says it holds, in order.
    const fs::path list = root_ / "list";
    ASSERT_EQ(std::system(
                  ("tar -xzOf '" + archives[0].string() + "' DIRECTORIES >'" + list.string() + "'")
                      .c_str()),
              0);
    std::istringstream lines(Slurp(list));
    std::vector<std::string> hosts;
    // The host path follows the last tab. On a line without one, npos + 1 wraps to 0 and the whole
    // line is taken.
    for (std::string line; std::getline(lines, line);)
      hosts.push_back(line.substr(line.rfind('\t') + 1));
    std::vector<std::string> expected;
    for (const std::string& t : c.taken) expected.push_back((root_ / t).string());
    EXPECT_EQ(hosts, expected) << c.name << "\n" << out;
  }
}

TEST_F(BackupCommand, FailuresSayWhyAndWriteNoArchive) {
  std::string out;
  EXPECT_EQ(Back("backup", &out), 1);  // no CONFIG.NRV
  EXPECT_NE(out.find("names no data directory"), std::string::npos) << out;
  Config("20261224\r\nC:\\MISSING\r\n\r\n\r\n");
  EXPECT_EQ(Back("backup", &out), 1);
  EXPECT_NE(out.find("Skipped C:\\MISSING"), std::string::npos) << out;
  EXPECT_TRUE(Archives().empty());

  Spit(root_ / "home" / "NORVA" / "MAIN_1.NRV", "data");
  Config("20261224\r\nC:\\NORVA\r\n\r\n\r\n");
  Spit(root_ / "backups", "a file where the directory should be");
  EXPECT_EQ(Back("backup", &out), 1) << out;

  // The plain file has to go first, as create_directories in Spit fails where a file holds the
  // directory's name.
  fs::remove(root_ / "backups");
  Spit(root_ / "backups" / "norva-backup-2026-01-01-000000.tar.gz", "not an archive");
  EXPECT_EQ(
      Back("restore '" + (root_ / "backups/norva-backup-2026-01-01-000000.tar.gz").string() + "'",
           &out),
      1);
  // An unreadable archive must be refused before the data in place is touched.
  EXPECT_EQ(Slurp(root_ / "home" / "NORVA" / "MAIN_1.NRV"), "data");
  EXPECT_EQ(Back("bogus", &out), 1);
}

TEST_F(BackupCommand, RestorePutsBackExactlyWhatWasBackedUp) {
  const fs::path data = root_ / "home" / "NORVA";
  // The length is given because the first byte is NUL; without it the string would be empty.
  Spit(data / "MAIN_1.NRV", std::string("\0\1\2", 3));
  Spit(data / "AUTHORS.NRV", "creators");
  Config("20261224\r\nC:\\NORVA\r\n\r\n\r\n");
  std::string out;
  ASSERT_EQ(Back("backup", &out), 0) << out;
  const fs::path archive = Archives().at(0);

  // One file changed, one removed and one added: copying the archive over the directory would
  // leave NEW.NRV behind, so this tells a replacement from a merge.
  Spit(data / "MAIN_1.NRV", "overwritten");
  fs::remove(data / "AUTHORS.NRV");
  Spit(data / "NEW.NRV", "later");
  // A successful list or restore ends with 2, and only a backup ends with 0.
  ASSERT_EQ(Back("list", &out), 2);
  EXPECT_EQ(out, archive.string() + "\n");
  ASSERT_EQ(Back("restore '" + archive.string() + "'", &out), 2) << out;
  EXPECT_NE(out.find("Restored C:\\NORVA"), std::string::npos) << out;
  EXPECT_EQ(Slurp(data / "MAIN_1.NRV"), std::string("\0\1\2", 3));
  EXPECT_EQ(Slurp(data / "AUTHORS.NRV"), "creators");
  EXPECT_FALSE(fs::exists(data / "NEW.NRV"));
  // Nothing of the swap is left beside the directory.
  int beside = 0;
  for (const auto& e : fs::directory_iterator(root_ / "home")) beside += e.path() != data;
  EXPECT_EQ(beside, 0);
}

}  // namespace
