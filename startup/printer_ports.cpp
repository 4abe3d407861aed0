/*
 * Turns the setting of a printer port into a target, answers whether that target can take output,
 * and opens it for printing. The constructor of PrinterPorts fills three targets; Status and Open
 * then each work from the stored target, and Status asks the platform anew at each call. Opening
 * checks or acquires the destination at once, but the printed text is only gathered in memory, and
 * Close delivers it to a file, a device or the standard input of a child process. A caller must
 * therefore call Close, both to get anything printed and to learn of a failed delivery.
 */
#include <fcntl.h>
#include <linux/lp.h>
#include <spawn.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sstream>

#include "startup/printer.h"
#include "store/runtime_error.h"
#include "store/system_files.h"

// POSIX leaves this declaration to the program. Through it the child processes inherit the
// environment of this one.
extern char** environ;

namespace norva {

namespace {

// Cuts blanks and line ends from both ends: "  lpr \r" gives b = 2 and e = 4, hence three
// characters, "lpr". Text of blanks alone gives an empty string.
std::string Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

// Splits at white space only. Quotes have no special meaning, so an argument of a print command
// cannot contain a blank.
std::vector<std::string> SplitWords(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// The executable a command word names: itself when it holds a "/", else the
// first match on PATH. Empty when there is none.
std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  // With PATH unset, the two usual directories are searched instead.
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty entry in PATH stands for the current directory, by old Unix convention.
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    struct stat st;
    // The test for a regular file is needed because directories commonly carry the execute bit too
    // and would pass access alone.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

// Starts argv (its first word looked up on PATH) with the file actions,
// which it then destroys. Returns posix_spawnp's error code.
int SpawnFromPath(const std::vector<std::string>& argv, posix_spawn_file_actions_t* actions,
                  pid_t* pid) {
  // The pointers borrow the strings of argv, which outlive the call. The null pointer added last
  // marks the end of the list for posix_spawnp.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const int rc = ::posix_spawnp(pid, args[0], actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(actions);
  return rc;
}

// Runs argv with stdin from /dev/null and collects its standard output.
// Returns the exit status, or -1 when it could not be started.
int RunCapture(const std::vector<std::string>& argv, std::string* output) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The child needs only the writing end, which by now is its standard output, so its copy of the
  // reading end is closed.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  // The parent's copy of the writing end is closed right after the start. While it stayed open,
  // the read loop below would never see the end of the output.
  const int rc = SpawnFromPath(argv, &actions, &pid);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return -1;
  }
  char buf[4096];
  ssize_t n;
  // The pipe is emptied before waitpid: a child with more output than the pipe holds would
  // otherwise block in its write while the parent waited for its end. A read interrupted by a
  // signal is repeated.
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) output->append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// lpr's queue, when lpstat can tell: a destination that is "not accepting"
// requests takes no jobs.
PrinterStatus LprQueueStatus(const std::vector<std::string>& argv) {
  // Without lpstat nothing can be learned about the queue, and the port counts as ready.
  if (FindProgram("lpstat").empty()) return PrinterStatus::kReady;
  std::string dest;
  for (size_t i = 1; i < argv.size(); ++i) {
    // Both spellings name the queue: "-P office" takes the next word, "-Poffice" the rest of the
    // same word. If several are given, the last one wins.
    if (argv[i] == "-P" && i + 1 < argv.size()) dest = argv[i + 1];
    if (argv[i].size() > 2 && argv[i].rfind("-P", 0) == 0) dest = argv[i].substr(2);
  }
  std::string out;
  if (RunCapture({"lpstat", "-a"}, &out) != 0) return PrinterStatus::kOffLine;
  std::istringstream lines(out);
  std::string line;
  bool any = false, accepting = false;
  while (std::getline(lines, line)) {
    const std::vector<std::string> words = SplitWords(line);
    // With a destination, only lines starting with its name count. Without one every queue counts,
    // and a single accepting queue is enough for ready. No matching line at all ends as off line.
    if (words.empty() || (!dest.empty() && words[0] != dest)) continue;
    any = true;
    if (line.find("not accepting") == std::string::npos) accepting = true;
  }
  return any && accepting ? PrinterStatus::kReady : PrinterStatus::kOffLine;
}

// A parallel device's status lines, as the port reports them.
PrinterStatus DeviceStatus(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  // A device that exists but may not be written is an error; other failures to open it mean that
  // nothing usable is attached.
  if (fd < 0)
    return errno == EACCES || errno == EROFS ? PrinterStatus::kIoError : PrinterStatus::kOffLine;
  int status = 0;
  const bool known = ::ioctl(fd, LPGETSTATUS, &status) == 0;
  ::close(fd);
  // A character device that does not know this request, such as a terminal, has no status lines to
  // report and counts as ready.
  if (!known) return PrinterStatus::kReady;
  // The order of the tests decides which fault is named when several lines are raised. The select,
  // busy and error bits are set in the good state: 0x98 passes all four tests, while 0xB8 adds the
  // paper bit and gives kPaperOut.
  if (status & LP_POUTPA) return PrinterStatus::kPaperOut;
  if (!(status & LP_PSELECD)) return PrinterStatus::kOffLine;
  if (!(status & LP_PBUSY)) return PrinterStatus::kBusy;  // the line is inverted
  if (!(status & LP_PERRORP)) return PrinterStatus::kIoError;
  return PrinterStatus::kReady;
}

bool IsCharDevice(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a device counts as the device.
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// Collects the text and hands it over on Close.
class BufferedOutput : public PrinterOutput {
 public:
  // Nothing leaves the program here. Text still held when the object is destroyed without Close is
  // dropped.
  void Write(std::string_view text) override { buffer_.append(text); }

 protected:
  std::string buffer_;
};

class FileOutput : public BufferedOutput {
 public:
  FileOutput(FileSystem& fs, std::string path, std::string place)
      : fs_(fs), path_(std::move(path)), place_(std::move(place)) {
    // The file is opened or created at once, so a bad path fails in Open and not after the report
    // has been composed. A new file exists from here on, even if nothing is printed.
    IoCode rc = fs_.Exists(path_) ? fs_.Open(path_, OpenMode::kReadWrite, &file_)
                                  : fs_.Create(path_, &file_);
    if (rc) throw RuntimeError(rc, place_);
  }
  void Close() override {
    if (!file_) return;
    uint64_t size = 0;
    // The end of the file is looked up at Close, so text added since the opening is kept: at size
    // 100, a buffer of 20 bytes fills offsets 100 to 119.
    if (IoCode rc = file_->Size(&size)) throw RuntimeError(rc, place_);
    if (!buffer_.empty()) {
      if (IoCode rc = file_->WriteAt(size, buffer_.data(), buffer_.size())) {
        throw RuntimeError(rc, place_);
      }
    }
    buffer_.clear();
    IoCode rc = file_->Close();
    // Released before the throw, so that a later Close or the destructor does not close the file a
    // second time.
    file_.reset();
    if (rc) throw RuntimeError(rc, place_);
  }
  ~FileOutput() override {
    if (file_) file_->Close();
  }

 private:
  FileSystem& fs_;
  std::string path_, place_;
  std::unique_ptr<RandomFile> file_;
};

// Writes to a descriptor (a device, or the pipe to a print command) with
// SIGPIPE ignored, so that a command that ends early is an error, not a kill.
void WriteAll(int fd, const std::string& data, const std::string& place) {
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  // One write may take only part of the data: if 4096 of 10000 bytes are taken, the next round
  // offers the remaining 5904. An error only ends the loop, so that the old SIGPIPE action, which
  // applies to the whole process, is restored before the throw.
  size_t done = 0;
  int err = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  ::sigaction(SIGPIPE, &old, nullptr);
  if (err) throw RuntimeError(kErrWriteFailed, place);
}

class DeviceOutput : public BufferedOutput {
 public:
  DeviceOutput(const std::string& path, std::string place) : place_(std::move(place)) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) throw RuntimeError(DosCodeFromErrno(errno), place_);
  }
  void Close() override {
    if (fd_ < 0) return;
    const int fd = fd_;
    // Cleared before writing: whatever happens below, neither a second Close nor the destructor
    // touches this descriptor number, which may by then belong to another file.
    fd_ = -1;
    try {
      WriteAll(fd, buffer_, place_);
    } catch (...) {
      ::close(fd);
      throw;
    }
    if (::close(fd) != 0) throw RuntimeError(kErrWriteFailed, place_);
  }
  ~DeviceOutput() override {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  std::string place_;
  int fd_ = -1;
};

// The command reads the printed text on its standard input; its own output
// is discarded so that it cannot disturb the screen.
class CommandOutput : public BufferedOutput {
 public:
  CommandOutput(const std::vector<std::string>& argv, std::string place)
      : argv_(argv), place_(std::move(place)) {
    // The command itself starts only in Close; this early check makes a missing program fail when
    // the port is opened.
    if (FindProgram(argv_.at(0)).empty()) throw RuntimeError(kErrFileNotFound, place_);
  }
  void Close() override {
    if (closed_) return;
    // Set before the work starts, so a failed job is not sent again by a second Close.
    closed_ = true;
    int fds[2];
    if (::pipe(fds) != 0) throw RuntimeError(DosCodeFromErrno(errno), place_);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    // The child must not keep a writing end of its own standard input, or it would wait for an end
    // of text that never comes.
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = SpawnFromPath(argv_, &actions, &pid);
    ::close(fds[0]);
    if (rc != 0) {
      ::close(fds[1]);
      throw RuntimeError(DosCodeFromErrno(rc), place_);
    }
    bool written = true;
    // A failed write is only noted here. The pipe must still be closed, which tells the command
    // that the text is complete, and the child collected by waitpid before the error is raised.
    try {
      WriteAll(fds[1], buffer_, place_);
    } catch (const RuntimeError&) {
      written = false;
    }
    ::close(fds[1]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!written || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      throw RuntimeError(kErrWriteFailed, place_);
    }
  }

 private:
  std::vector<std::string> argv_;
  std::string place_;
  bool closed_ = false;
};

}  // namespace

PrinterTarget ParsePrinterTarget(std::string_view setting) {
  PrinterTarget t;
  std::string s = Trim(setting);
  if (s.empty()) return t;
  // The bar allows a command with a path, such as "|/usr/bin/lpr -P office", which without it
  // would be taken for a file. A bar with nothing after it leaves the port unattached.
  if (s[0] == '|') {
    t.argv = SplitWords(s.substr(1));
    t.kind = t.argv.empty() ? PrinterTarget::Kind::kNone : PrinterTarget::Kind::kCommand;
    return t;
  }
  const std::vector<std::string> words = SplitWords(s);
  // Only the first word decides: "lpr -o a/b" is a command. A path keeps the whole setting, inner
  // blanks included.
  if (words[0].find('/') != std::string::npos) {
    t.kind = PrinterTarget::Kind::kPath;
    t.path = s;
  } else {
    t.kind = PrinterTarget::Kind::kCommand;
    t.argv = words;
  }
  return t;
}

void PrinterOutput::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

PrinterStatus ProbePrinterTarget(FileSystem& fs, const PrinterTarget& target) {
  switch (target.kind) {
    case PrinterTarget::Kind::kNone:
      return PrinterStatus::kOffLine;
    case PrinterTarget::Kind::kCommand: {
      const std::string program = FindProgram(target.argv.at(0));
      if (program.empty()) return PrinterStatus::kOffLine;
      // The result of FindProgram contains a slash in each case, so "/usr/bin/lpr" is compared by
      // its last part, "lpr".
      const size_t slash = program.rfind('/');
      if (program.substr(slash + 1) == "lpr") return LprQueueStatus(target.argv);
      return PrinterStatus::kReady;
    }
    case PrinterTarget::Kind::kPath: {
      if (IsCharDevice(target.path)) return DeviceStatus(target.path);
      if (fs.IsDirectory(target.path)) return PrinterStatus::kIoError;
      if (fs.Exists(target.path)) {
        std::unique_ptr<RandomFile> file;
        return fs.Open(target.path, OpenMode::kReadWrite, &file) == 0 ? PrinterStatus::kReady
                                                                      : PrinterStatus::kIoError;
      }
      // For a file not yet there, its directory must exist and be writable; the probe creates
      // nothing. "/out.txt" has its slash at 0 and would give an empty directory name, hence the
      // "/".
      const size_t slash = target.path.rfind('/');
      const std::string dir = slash == 0 ? "/" : target.path.substr(0, slash);
      if (!fs.IsDirectory(dir)) return PrinterStatus::kOffLine;
      return ::access(dir.c_str(), W_OK) == 0 ? PrinterStatus::kReady : PrinterStatus::kIoError;
    }
  }
  return PrinterStatus::kOffLine;
}

PrinterPorts::PrinterPorts(FileSystem& fs, const std::string& programDir,
                           std::function<std::string(const std::string&)> env)
    : fs_(fs), programDir_(programDir.empty() ? "." : programDir) {
  if (!env) {
    env = [](const std::string& name) {
      const char* v = std::getenv(name.c_str());
      return std::string(v ? v : "");
    };
  }
  if (!FindProgram("lpr").empty()) SetTarget(1, "lpr");

  const std::string settings = (programDir.empty() ? "." : programDir) + "/" + kPrinterSettingsFile;
  std::unique_ptr<RandomFile> file;
  // A settings file that cannot be opened is passed over, since it is optional; one that opens but
  // cannot be read raises an error.
  if (fs_.Open(settings, OpenMode::kRead, &file) == 0) {
    uint64_t size = 0;
    if (IoCode rc = file->Size(&size)) throw RuntimeError(rc, settings);
    std::string text(size, '\0');
    size_t got = 0;
    if (IoCode rc = file->ReadAt(0, text.data(), text.size(), &got)) {
      throw RuntimeError(rc, settings);
    }
    text.resize(got);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      line = Trim(line);
      if (line.empty() || line[0] == '#') continue;
      // The first "=" separates name and target, so the target may contain more of them. "LPT2="
      // with nothing after it detaches a port set earlier.
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string name = Trim(line.substr(0, eq));
      for (int port = 1; port <= 3; ++port) {
        const std::string lpt = "LPT" + std::to_string(port);
        // The length test keeps "LPT10" from matching "LPT1", as only four characters are
        // compared. Case is ignored.
        if (name.size() == 4 && ::strncasecmp(name.c_str(), lpt.c_str(), 4) == 0) {
          SetTarget(port, line.substr(eq + 1));
        }
      }
    }
  }
  for (int port = 1; port <= 3; ++port) {
    const std::string value = env("NORVA_LPT" + std::to_string(port));
    // An empty variable is the same as an unset one, so it cannot detach a port.
    if (!value.empty()) SetTarget(port, value);
  }
}

void PrinterPorts::SetTarget(int port, const std::string& setting) {
  // A port outside 1 to 3 makes at() throw std::out_of_range.
  targets_.at(port - 1) = ParsePrinterTarget(setting);
}

PrinterStatus PrinterPorts::Status(int port) {
  const PrinterTarget& t = target(port);
  return probe_ ? probe_(t) : ProbePrinterTarget(fs_, t);
}

std::unique_ptr<PrinterOutput> PrinterPorts::Open(int port) {
  const PrinterTarget& t = target(port);
  const std::string place = "LPT" + std::to_string(port);
  switch (t.kind) {
    case PrinterTarget::Kind::kCommand:
      return std::make_unique<CommandOutput>(t.argv, place);
    case PrinterTarget::Kind::kPath:
      // Devices are recognised first, because they are written directly and not appended to at a
      // file size.
      if (IsCharDevice(t.path)) return std::make_unique<DeviceOutput>(t.path, place);
      // Never a report appended to an inventory file or a program.
      if (IsSystemFile(fs_, t.path, programDir_)) throw RuntimeError(kErrAccessDenied, place);
      return std::make_unique<FileOutput>(fs_, t.path, place);
    case PrinterTarget::Kind::kNone:
      break;
  }
  throw RuntimeError(kErrFileNotFound, place);
}

bool PrinterPorts::HelpPrinterReady() { return Status(1) == PrinterStatus::kReady; }

void PrinterPorts::HelpPrint(const std::vector<std::string>& lines) {
  std::unique_ptr<PrinterOutput> out = Open(1);
  for (const std::string& line : lines) out->WriteLine(line);
  out->Close();
}

}  // namespace norva
