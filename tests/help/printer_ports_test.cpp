// Printer ports without a screen: settings, targets, probing and output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "startup/printer.h"
#include "store/fs.h"
#include "store/runtime_error.h"

namespace norva {
namespace {

using Kind = PrinterTarget::Kind;

// A slash or a leading bar decides the kind: "lpr -P office" is split at its blanks into three
// arguments, while "./out/print file.txt" stays one path with its blank inside. The bar forces a
// command even when the program name itself holds slashes, as in "|/usr/bin/lp -d x". A setting of
// blanks, of a carriage return or of a bar alone leaves the port without a target.
TEST(PrinterTargetTest, ParsesCommandsAndPaths) {
  struct Case {
    std::string setting;
    Kind kind;
    std::vector<std::string> argv;
    std::string path;
  };
  const Case cases[] = {
      {"lpr", Kind::kCommand, {"lpr"}, ""},
      {"  lpr -P office  ", Kind::kCommand, {"lpr", "-P", "office"}, ""},
      {"|/usr/bin/lp -d x", Kind::kCommand, {"/usr/bin/lp", "-d", "x"}, ""},
      {"/dev/usb/lp0", Kind::kPath, {}, "/dev/usb/lp0"},
      {"./out/print file.txt", Kind::kPath, {}, "./out/print file.txt"},
      {"", Kind::kNone, {}, ""},
      {"   \r", Kind::kNone, {}, ""},
      {"|", Kind::kNone, {}, ""},
      // Shell characters are not interpreted: they are plain arguments.
      {"lpr;rm -rf x", Kind::kCommand, {"lpr;rm", "-rf", "x"}, ""},
  };
  for (const Case& c : cases) {
    const PrinterTarget t = ParsePrinterTarget(c.setting);
    EXPECT_EQ(t.kind, c.kind) << c.setting;
    EXPECT_EQ(t.argv, c.argv) << c.setting;
    EXPECT_EQ(t.path, c.path) << c.setting;
  }
}

// The text mixes what the reader has to accept: a comment line, a lower-case port name with blanks
// round the equals sign, a port 4 and a line that is no setting. Port 3 stands in both sources, so
// it shows that the environment wins over the file.
TEST(PrinterPortsTest, SettingsFileThenEnvironment) {
  auto fs = NewMemFileSystem();
  ASSERT_EQ(fs->MakeDirectory("/prog"), 0);
  std::unique_ptr<RandomFile> f;
  ASSERT_EQ(fs->Create("/prog/PRINTERS.NRV", &f), 0);
  const std::string text =
      "# ports of this installation\r\nLPT1=/tmp/one.txt\r\nlpt2 = lp -d two\r\n"
      "LPT3=/tmp/three\r\nLPT4=/nowhere\r\nnot a setting\r\n";
  ASSERT_EQ(f->WriteAt(0, text.data(), text.size()), 0);
  // The writing handle is let go before PrinterPorts opens the same file to read its settings.
  f.reset();
  const std::map<std::string, std::string> env{{"NORVA_LPT3", "|cat"}};
  // An empty answer means that the variable is not set, so ports 1 and 2 keep what the file gave
  // them.
  PrinterPorts ports(*fs, "/prog", [&](const std::string& name) {
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
  });
  EXPECT_EQ(ports.printerPort, 1);
  EXPECT_EQ(ports.printerPortNames[0], "LPT1_-_Printer_Port_1 ");
  EXPECT_EQ(ports.printerPortNames[2], "LPT3_-_Printer_Port_3");
  EXPECT_EQ(ports.target(1).path, "/tmp/one.txt");
  EXPECT_EQ(ports.target(2).argv, (std::vector<std::string>{"lp", "-d", "two"}));
  EXPECT_EQ(ports.target(3).argv, (std::vector<std::string>{"cat"}));
}

class PrinterFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/norva-printer-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  PrinterPorts Ports() {
    // The empty lookup keeps the environment of the machine that runs the tests from changing a
    // port.
    return PrinterPorts(*PosixFileSystem(), dir_, [](const std::string&) { return ""; });
  }

  std::string dir_;
};

TEST_F(PrinterFileTest, FilePortAppendsDosLines) {
  PrinterPorts ports = Ports();
  ports.SetTarget(3, dir_ + "/lpt3.txt");
  ports.printerPort = 3;
  EXPECT_EQ(ports.Status(3), PrinterStatus::kReady);
  // The second round opens the same port again, and the doubled text shows that opening appends
  // and does not empty the file.
  for (int round = 0; round < 2; ++round) {
    auto out = OpenPrinter(ports);
    out->WriteLine("TITLE LIST");
    out->Write("x");
    out->WriteLine("");
    out->Close();
  }
  EXPECT_EQ(Slurp(dir_ + "/lpt3.txt"), "TITLE LIST\r\nx\r\nTITLE LIST\r\nx\r\n");
}

TEST_F(PrinterFileTest, CommandPortGetsTheTextOnItsInput) {
  PrinterPorts ports = Ports();
  const std::string file = dir_ + "/spool.txt";
  ports.SetTarget(1, "tee " + file);
  ASSERT_EQ(ports.Status(1), PrinterStatus::kReady);
  // The last line is full of shell syntax. It must arrive unchanged, and the file named in it must
  // not appear, since the text is only input to the command.
  ports.HelpPrint({"Topic", "", "$(touch " + dir_ + "/pwned) `x` ; | &"});
  EXPECT_EQ(Slurp(file), "Topic\r\n\r\n$(touch " + dir_ + "/pwned) `x` ; | &\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/pwned"));
}

TEST_F(PrinterFileTest, FaultsThePlatformCanTell) {
  PrinterPorts ports = Ports();
  struct Case {
    std::string setting;
    PrinterStatus want;
  };
  // An existing directory is told apart from a missing one: the first gives an I/O error, the
  // second counts as off line.
  std::filesystem::create_directory(dir_ + "/adir");
  const Case cases[] = {
      {"", PrinterStatus::kOffLine},
      {"no-such-print-command-here", PrinterStatus::kOffLine},
      {dir_ + "/missing/dir/out.txt", PrinterStatus::kOffLine},
      {dir_ + "/adir", PrinterStatus::kIoError},
      {dir_ + "/new.txt", PrinterStatus::kReady},
      {"cat", PrinterStatus::kReady},
  };
  for (const Case& c : cases) {
    ports.SetTarget(2, c.setting);
    EXPECT_EQ(ports.Status(2), c.want) << c.setting;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/new.txt"));  // probing creates nothing
}

TEST_F(PrinterFileTest, FailuresRaiseRuntimeErrors) {
  PrinterPorts ports = Ports();
  // Opening, writing and closing all stand inside the try, because the fault may show at any of
  // the three: port 1 has no target at all, while "false" is a command that can be started and
  // then fails. The place in the error has to name the port.
  auto expectError = [&](int port, const std::string& place) {
    try {
      auto out = ports.Open(port);
      out->WriteLine("text");
      out->Close();
      ADD_FAILURE() << "no error for port " << port;
    } catch (const RuntimeError& e) {
      EXPECT_THAT(e.what(), ::testing::StartsWith("Runtime error "));
      EXPECT_EQ(e.place(), place);
    }
  };
  ports.SetTarget(1, "");
  expectError(1, "LPT1");
  ports.SetTarget(2, "false");  // a command that fails
  expectError(2, "LPT2");
  ports.SetTarget(3, dir_ + "/missing/out.txt");
  expectError(3, "LPT3");
}

}  // namespace
}  // namespace norva
