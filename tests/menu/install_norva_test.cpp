// A fresh installation of this build into a temporary prefix, started with
// norva under a temporary home as a new user would: the menu, then the
// database program from it with a new data disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/menu/host_files.h"
#include "tests/support/e2e.h"

namespace norva::test {
namespace {

namespace fs = std::filesystem;

// Installs the build with CMake into a new directory under /tmp for each fixture test and checks
// the installed copy, both its files on disk and its programs at work. SetUp lays out root_, with
// the installation in prefix_ and an empty home beside it, and TearDown removes the whole tree.
// Norva() opens a terminal session on the installed launcher and waits for the menu, and Leave()
// ends such a session from that menu. The test outside the fixture packs a .deb with cpack instead
// and compares its declared dependencies with the libraries the programs link.
class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/norva-install-XXXXXX";
    // mkdtemp writes the unique name over the X's in place, so it needs a writable array, and
    // root_ can be taken from it only after the call.
    ASSERT_NE(mkdtemp(name), nullptr);
    root_ = name;
    prefix_ = root_ / "prefix";
    home_ = root_ / "home";
    // Only the home is made here; the prefix directory is left for the install step to create.
    fs::create_directories(home_);
    const std::string cmd = std::string("'") + NORVA_CMAKE + "' --install '" + NORVA_BUILD_DIR +
                            "' --prefix '" + prefix_.string() + "' >'" +
                            (root_ / "install.log").string() + "' 2>&1";
    // TearDown deletes the log together with root_, so its text has to go into the failure message
    // now.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << Slurp(root_ / "install.log");
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code does not throw, so a failed clean-up does not turn into a
    // test failure.
    fs::remove_all(root_, ec);
  }

  std::unique_ptr<TermSession> Norva() {
    SessionOptions o;
    o.program = (prefix_ / "bin" / "norva").string();
    o.cwd = home_.string();
    // HOME points into root_, so what norva sets up for its user lands in the temporary tree and
    // goes away with it.
    o.env = {{"HOME", home_.string()}, {"NORVA_FAST_DELAYS", "1"}};
    o.keyWait = true;
    auto s = std::make_unique<TermSession>(o);
    // A fatal ASSERT needs a function returning void, so a menu that does not appear is recorded
    // here and the session is returned all the same.
    EXPECT_TRUE(s->AtKeyRead("PROGRAM MENU")) << s->Dump();
    return s;
  }
  // The session must be at the program menu, where Escape moves to the exit entry and Enter takes
  // it. A failed ASSERT in here ends this helper, not the test that called it.
  static void Leave(TermSession& s) {
    s.Send("Escape");
    s.Send("Enter");
    // Starting from -1 keeps an exit code that was never filled in from passing as 0.
    int code = -1;
    ASSERT_TRUE(s.WaitForExit(&code)) << s.Dump();
    EXPECT_EQ(code, 0);
  }

  fs::path root_, prefix_, home_;
};

TEST_F(InstallTest, PutsEveryShippedFileInPlace) {
  const fs::path lib = prefix_ / "lib" / "norva";
  for (const char* program : {"norvaprg", "nvx_expo", "nvxconv3", "nvx_edit", "nvxmenu", "nvx_doc",
                              "nvx_cdoc", "nvx_back"}) {
    const fs::path p = lib / program;
    EXPECT_TRUE(fs::is_regular_file(p)) << p;
    // The permissions are masked down to the owner's execute bit; a file installed as plain data
    // leaves none and fails.
    EXPECT_NE(fs::status(p).permissions() & fs::perms::owner_exec, fs::perms::none) << p;
  }
  for (const char* file : {"MST_AUTH.NRV", "MANUAL.TXT", "CHANGES.TXT", "norvaprg.ndx",
                           "norvaprg.XDX", "norvaprg.DAT", "norvaprg.IDX", "norvaprg.DST"}) {
    EXPECT_TRUE(fs::is_regular_file(lib / file)) << file;
  }
  // The master file is compared by its whole contents, since a truncated or outdated copy would
  // still pass as a regular file.
  EXPECT_EQ(Slurp(lib / "MST_AUTH.NRV"), Slurp(fs::path(ReadyProgramDir()) / "MST_AUTH.NRV"));
  EXPECT_TRUE(fs::is_regular_file(prefix_ / "bin" / "norva"));
  for (const char* page : {"norva", "nvxmenu", "norvaprg", "nvx_expo", "nvxconv3", "nvx_edit"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix_ / "share/man/man1" / (std::string(page) + ".1")))
        << page;
  }
  // Test programs stay out of what is installed.
  EXPECT_FALSE(fs::exists(lib / "nvx_startup"));
  EXPECT_FALSE(fs::exists(lib / "nvx_screendemo"));
}

TEST_F(InstallTest, NorvaSetsUpTheUserThenStartsTheDatabaseProgramOnANewDataDisk) {
  const fs::path dir = home_ / ".local/share/norva";
  auto s = Norva();
  // The bottom line of the menu shows the load path in quotes. Searching with both quotes rules
  // out a longer path that merely contains this one.
  EXPECT_NE(s->Row(25).find("\"" + dir.string() + "\""), std::string::npos) << s->Dump();
  for (const char* own : {"CONFIG.NRV", "NVXMENU.NRV", "PRINTERS.NRV", "MST_AUTH.NRV"}) {
    // symlink_status does not follow links, so a link to the installed file fails here: these four
    // have to be real files in the user's own directory. The program checked further down is
    // expected to be a link.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / own))) << own;
  }
  // The user's copy must be writable whatever the permissions of the installed file are.
  EXPECT_NE(fs::status(dir / "MST_AUTH.NRV").permissions() & fs::perms::owner_write,
            fs::perms::none);
  EXPECT_TRUE(fs::is_symlink(dir / "norvaprg"));
  // The data directory is there before the database program has been started from the menu.
  EXPECT_TRUE(fs::is_directory(home_ / "NORVA"));

  s->Send("F1");
  ASSERT_TRUE(s->AtKeyRead("NORVA drive letter/directory path")) << s->Dump();
  EXPECT_NE(s->FindRow("C:\\NORVA"), 0) << s->Dump();
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("Prepare disk for data use(y/n)?")) << s->Dump();
  s->Type("y");  // the one-character answer ends the question
  ASSERT_TRUE(s->AtKeyRead("MAIN MENU")) << s->Dump();
  s->Type("q");
  ASSERT_TRUE(s->AtKeyRead("Are you sure you want to quit?")) << s->Dump();
  s->Type("y");
  s->Send("Enter");
  // The menu returns in the same session once the database program has ended, and Leave needs it
  // on the screen.
  ASSERT_TRUE(s->AtKeyRead("PROGRAM MENU")) << s->Dump();
  Leave(*s);

  int dataFiles = 0;
  for (const auto& entry : fs::directory_iterator(home_ / "NORVA")) {
    std::string name = entry.path().filename().string();
    // Names are compared in upper case, so the case used on disk does not matter. The cast to
    // unsigned char is needed because toupper is undefined for negative values.
    for (char& c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (name == "MAIN_1.NRV" || name == "MAIN_2.NRV" || name == "TITLE1.NRV" ||
        name == "TITLE2.NRV" || name == "TITLE3.NRV" || name == "NVX_PNTR.NRV") {
      ++dataFiles;
    }
  }
  // Files with other names are passed over, so six means that each expected name was found in one
  // spelling.
  EXPECT_EQ(dataFiles, 6);

  // A later start goes straight to the menu and keeps what the user has.
  const std::string config = Slurp(dir / "CONFIG.NRV");
  // Both files are read before the second start, which would otherwise be compared with its own
  // output.
  const std::string menu = Slurp(dir / "NVXMENU.NRV");
  auto again = Norva();
  EXPECT_EQ(Slurp(dir / "CONFIG.NRV"), config);
  EXPECT_EQ(Slurp(dir / "NVXMENU.NRV"), menu);
  Leave(*again);
}

TEST_F(InstallTest, NorvaAnswersHelpAndVersionWithoutSettingUp) {
  for (const char* arg : {"--help", "--version"}) {
    // HOME is set for this one command only, and the output goes to root_ rather than into the
    // home that is checked afterwards.
    const std::string cmd = "HOME='" + home_.string() + "' '" + (prefix_ / "bin/norva").string() +
                            "' " + arg + " >'" + (root_ / "out").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << arg;
    EXPECT_NE(Slurp(root_ / "out").find("norva"), std::string::npos) << arg;
  }
  // An ordinary start makes .local/share/norva under the home, so its absence shows that these
  // options end before the setup.
  EXPECT_FALSE(fs::exists(home_ / ".local"));
}

TEST_F(InstallTest, EveryProgramAnswersHelpAndVersionWithoutATerminal) {
  for (const char* program : {"norvaprg", "nvx_expo", "nvxconv3", "nvx_edit", "nvxmenu"}) {
    for (const char* arg : {"--help", "--version"}) {
      // No terminal at all: no TERM, input from /dev/null, output to a file.
      const std::string cmd = "cd '" + root_.string() + "' && env -u TERM '" +
                              (prefix_ / "lib/norva" / program).string() + "' " + arg +
                              " </dev/null >out 2>&1";
      // Each command runs in root_ and overwrites the same output file, so the file must be read
      // before the next round.
      ASSERT_EQ(std::system(cmd.c_str()), 0) << program << " " << arg << Slurp(root_ / "out");
      const std::string out = Slurp(root_ / "out");
      const std::string expected =
          std::string(arg) == "--help" ? std::string("Usage: ") + program : program;
      // rfind with position 0 can match only at the very start: nvxmenu has to begin with "Usage:
      // nvxmenu" for --help and with "nvxmenu" for --version.
      EXPECT_EQ(out.rfind(expected, 0), 0u) << out;
      EXPECT_EQ(out.find('\x1b'), std::string::npos) << program << " wrote a terminal control";
    }
  }
  EXPECT_FALSE(fs::exists(root_ / "CONFIG.NRV"));  // nothing was started
}

TEST(DebianPackage, HoldsTheInstallationAndDeclaresWhatItsProgramsNeed) {
  char name[] = "/tmp/norva-deb-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const fs::path root = name;
  // cpack is taken from the directory of the configured cmake, so a different one on the PATH is
  // not picked up.
  const std::string cpack = (fs::path(NORVA_CMAKE).parent_path() / "cpack").string();
  const std::string build = std::string("cd '") + NORVA_BUILD_DIR + "' && '" + cpack +
                            "' -G DEB -B '" + root.string() + "' >'" +
                            (root / "cpack.log").string() + "' 2>&1";
  ASSERT_EQ(std::system(build.c_str()), 0) << Slurp(root / "cpack.log");
  fs::path deb;
  for (const auto& e : fs::directory_iterator(root)) {
    if (e.path().extension() == ".deb") deb = e.path();
  }
  ASSERT_FALSE(deb.empty());
  // This opens a quote that it does not close: each use adds a file name and the closing quote,
  // giving for example '/tmp/norva-deb-ab12cd/depends'.
  const std::string r = "'" + root.string() + "/";
  ASSERT_EQ(std::system(("dpkg-deb -f '" + deb.string() + "' Depends >" + r + "depends'").c_str()),
            0);
  ASSERT_EQ(std::system(("dpkg-deb -c '" + deb.string() + "' >" + r + "contents'").c_str()), 0);
  const std::string contents = Slurp(root / "contents");
  for (const char* file : {"./usr/bin/norva", "./usr/lib/norva/nvxmenu", "./usr/lib/norva/norvaprg",
                           "./usr/lib/norva/MST_AUTH.NRV", "./usr/share/man/man1/norva.1"}) {
    // The listing ends each file's line with its path, so the newline keeps a longer name with the
    // same beginning from matching.
    EXPECT_NE(contents.find(std::string(file) + "\n"), std::string::npos) << file;
  }
  // Every shared library a shipped program links comes from a declared
  // package (the sanitizers' own libraries of a test build aside).
  // dpkg knows a library by the path its package installed, with or without
  // the /usr that merged directories add.
  const std::string needed =
      "for p in '" + ReadyProgramDir() +
      "'/*; do [ -x \"$p\" ] && [ ! -L \"$p\" ] && head -c 4 \"$p\" | grep -q ELF && "
      "ldd \"$p\"; done | awk '$3 ~ /^\\// {print $3}' | grep -v -e asan -e ubsan | sort -u | "
      "while read -r l; do { dpkg -S \"$l\" || dpkg -S \"/usr$l\" || dpkg -S \"${l#/usr}\" || "
      "echo \"UNKNOWN $l\"; } 2>/dev/null | head -n 1; done | cut -d: -f1 | sort -u >" +
      r + "needed'";
  // The pipeline runs ldd on each executable ELF file that is not a link, keeps the absolute
  // library paths and asks dpkg for the owner. An answer such as "libc6:amd64: /usr/lib/..." is
  // cut at the first colon to "libc6". A library without an owner becomes "UNKNOWN" and its path,
  // which the check against the dependencies then reports. The exit status is that of the last
  // sort alone.
  ASSERT_EQ(std::system(needed.c_str()), 0);
  const std::string depends = Slurp(root / "depends");
  std::istringstream packages(Slurp(root / "needed"));
  // The packages are counted because an empty list would pass the loop without a single check.
  int count = 0;
  for (std::string package; std::getline(packages, package); ++count) {
    EXPECT_NE(depends.find(package), std::string::npos) << package << " missing in " << depends;
  }
  EXPECT_GE(count, 3);  // at least the C library, ncurses and libsodium
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
}  // namespace norva::test
