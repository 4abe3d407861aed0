// help_host TOPIC: a test-only host of the help viewer. Starts the help in
// the current directory, shows TOPIC, then waits: F1 shows it again through
// the key hook, every key read is named on row 24, Q quits.
#include <cstdlib>
#include <string>

#include "help/help.h"
#include "screen/program.h"
#include "screen/screen.h"
#include "startup/printer.h"
#include "store/fs.h"

int main(int argc, char** argv) {
  const int topic = argc > 1 ? std::atoi(argv[1]) : 1;
  return norva::RunScreenProgram({}, [&](norva::Screen& screen) {
    norva::FileSystem& fs = *norva::PosixFileSystem();
    norva::Help help(screen, fs, ".");
    help.HelpInit();
    help.HelpStartup();
    norva::PrinterPorts ports(fs, ".");
    help.SetPrinter(&ports);
    const norva::Attr attr(norva::kWhite, norva::kBlue);
    screen.Clear(attr);
    screen.WriteCentred(1, "HOST: F1 = help, Q = quit", attr);
    help.ShowTopic(static_cast<norva::HelpTopicNumber>(topic));
    screen.Write(1, 25, "HOST READY", attr);
    help.HelpTopic = static_cast<norva::HelpTopicNumber>(topic);
    for (;;) {
      const int k = screen.ReadKey();
      if (k == 'q' || k == 'Q') return 0;
      screen.Write(1, 24, "KEY " + std::to_string(k) + "    ", attr);
    }
  });
}
