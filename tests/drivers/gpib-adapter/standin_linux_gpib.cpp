// A stand-in for linux-gpib's libgpib.so.0 (release 4.3): its interface and
// the way it fails, as its documentation and its public source show them.
//
// Interface (ib.h and the manual pages ibrd(3), ibcnt(3), ThreadIbsta(3)):
// C ints but for the long byte counts of ibrd and ibwrt; the globals ibsta,
// iberr, ibcnt and ibcntl, and the calling thread's values read by
// ThreadIbsta(), ThreadIberr(), ThreadIbcnt() and ThreadIbcntl().
//
// Failures, from the library's source (lib/ and the kernel's
// drivers/gpib/sys/osfuncs.c):
// - A call sets the calling thread's values. The globals are copied from
//   them only where a call ends through the library's exit path
//   (exit_library, sync_globals in ibutil.c): ibdev failing on the
//   configuration leaves them as they were (ibdev.c).
// - The configuration is read from IB_CONFIG, else from the path fixed when
//   the library was built (ibutil.c, ibParseConfigFile; Makefile.am's
//   sysconfdir): a distribution's /etc/gpib.conf here, under the test's
//   GPIB_ADAPTER_TEST_ROOT. It is read again by every ibdev until it has
//   been read once without fault, then kept. When it cannot be opened
//   (ibConfYacc.y, parse_gpib_conf): "failed to open configuration file",
//   EDVR and the fopen errno in the count. When it does not parse: the
//   parser's message, "input error on line N of /etc/gpib.conf" (the built-in
//   path, whatever file was read), "libgpib: failed to parse configuration
//   file", and iberr and the count are not set (0 in a thread that has made
//   no call). An interface section must begin with its minor; board N's
//   device file is /dev/gpibN, and a board no interface section declares has
//   none (the empty name).
// - Opening the board's device file (ibBoard.c, ibBoardOpen) fails with
//   "libgpib: ibBoardOpen failed to open device file NAME" and perror's
//   "libgpib: REASON". The exit path then queries the board's status
//   through the file it could not open (ibWait.c, my_wait; ibutil.c,
//   is_cic): "libgpib: error in is_cic()!", and the count ends up EBADF (9)
//   whatever the open's own error was: ERR, EDVR, 9.
// - A board whose file opens but that gpib_config has not brought online:
//   the kernel refuses the device open and the status query with EINVAL
//   (osfuncs.c), so "libgpib: IBOPENDEV ioctl failed", "libgpib: error in
//   is_cic()!", and ERR, EDVR, 22. The kernel's state cannot be made in a
//   test folder: GPIBSTANDIN_BOARD_OFFLINE=1 plays it.
// - A descriptor it never returned (ibutil.c, ibCheckDescriptor, met on the
//   way in and again on the way out): "libgpib: invalid descriptor" twice,
//   ERR, EARG, count 0.
// Simplifications: only ibdev reads the configuration and opens the board
// file (any other call before a good ibdev meets no valid descriptor
// anyway), and the board file is opened again by every ibdev rather than
// kept open.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include "gpib/gpib_status.h"
#include "tests/drivers/gpib-adapter/standin_bus.h"

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
__attribute__((visibility("default"))) volatile int ibsta = 0;
__attribute__((visibility("default"))) volatile int iberr = 0;
__attribute__((visibility("default"))) volatile int ibcnt = 0;
__attribute__((visibility("default"))) volatile long ibcntl = 0;
}

namespace {

constexpr char kBuiltInConfiguration[] = "/etc/gpib.conf";

thread_local int threadIbsta = 0;
thread_local int threadIberr = 0;
thread_local long threadIbcntl = 0;

void SetThreadStatus(const standin::BusStatus& status) {
  threadIbsta = status.ibsta;
  threadIberr = status.iberr;
  threadIbcntl = status.ibcnt;
}

void SyncGlobals() {
  ibsta = threadIbsta;
  iberr = threadIberr;
  ibcntl = threadIbcntl;
  ibcnt = static_cast<int>(threadIbcntl);
}

int Publish(const standin::BusStatus& status) {
  SetThreadStatus(status);
  SyncGlobals();
  return status.ibsta;
}

void Print(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

std::string MachinePath(const std::string& path) {
  const char* root = std::getenv("GPIB_ADAPTER_TEST_ROOT");
  return (root != nullptr ? root : "") + path;
}

// gpib.conf as linux-gpib's parser takes it, as far as the stand-in needs:
// sections of settings, an interface beginning with its minor.
class ConfigurationReader {
 public:
  explicit ConfigurationReader(const std::string& text) : text_(text) {}

  // The minors of the interface sections; false at the first fault, with
  // the line where it was found.
  bool Read(std::set<long>& minors, int& faultLine) {
    std::string word;
    while (Next(word)) {
      const bool interface = word == "interface";
      if ((!interface && word != "device") || !Next(word) || word != "{") return Fault(faultLine);
      if (interface) {
        std::string minor;
        if (!Next(word) || word != "minor" || !Next(word) || word != "=" || !Next(minor)) return Fault(faultLine);
        char* end = nullptr;
        const long value = std::strtol(minor.c_str(), &end, 0);
        if (*end != '\0') return Fault(faultLine);
        minors.insert(value);
      }
      while (Next(word) && word != "}") {
        std::string value;
        if (!Next(value)) return Fault(faultLine);
        if (value == "=" && !Next(value)) return Fault(faultLine);
      }
      if (word != "}") return Fault(faultLine);
    }
    return true;
  }

 private:
  bool Fault(int& faultLine) const {
    faultLine = line_;
    return false;
  }

  // The next word, string or sign; comments and blanks are skipped.
  bool Next(std::string& token) {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '\n') ++line_;
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++at_;
      } else if (text_.compare(at_, 2, "/*") == 0) {
        const std::size_t end = text_.find("*/", at_ + 2);
        for (std::size_t k = at_; k < std::min(end, text_.size()); ++k) line_ += text_[k] == '\n';
        at_ = end == std::string::npos ? text_.size() : end + 2;
      } else {
        break;
      }
    }
    if (at_ >= text_.size()) return false;
    const std::size_t start = at_;
    if (text_[at_] == '"') {
      const std::size_t close = text_.find('"', at_ + 1);
      at_ = close == std::string::npos ? text_.size() : close + 1;
    } else if (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_' || text_[at_] == '-') {
      while (at_ < text_.size() &&
             (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_' || text_[at_] == '-')) {
        ++at_;
      }
    } else {
      ++at_;
    }
    token = text_.substr(start, at_ - start);
    return true;
  }

  const std::string text_;
  std::size_t at_ = 0;
  int line_ = 1;
};

std::mutex configurationMutex;
bool configurationRead = false;
std::set<long> boardMinors;

// The configuration, once read without fault; else the failure's status
// (set in the calling thread only) and the library's lines.
bool ConfigurationReady() {
  std::lock_guard<std::mutex> lock(configurationMutex);
  if (configurationRead) return true;
  const char* named = std::getenv("IB_CONFIG");
  const std::string path = named != nullptr ? named : MachinePath(kBuiltInConfiguration);
  std::ifstream file(path);
  if (!file) {
    const int error = errno;
    Print("failed to open configuration file");
    SetThreadStatus({gpib::kIbstaErr, gpib::kEdvr, error});
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  std::set<long> minors;
  int faultLine = 0;
  if (!ConfigurationReader(text.str()).Read(minors, faultLine)) {
    Print("syntax error");
    Print("input error on line " + std::to_string(faultLine) + " of " + kBuiltInConfiguration);
    Print("libgpib: failed to parse configuration file");
    threadIbsta = gpib::kIbstaErr;
    return false;
  }
  boardMinors = minors;
  configurationRead = true;
  return true;
}

// The board's device file, opened as the library opens it.
bool BoardReady(int board, standin::BusStatus& status) {
  const std::string device = boardMinors.count(board) != 0 ? "/dev/gpib" + std::to_string(board) : "";
  const int descriptor = open(device.empty() ? "" : MachinePath(device).c_str(), O_RDWR | O_CLOEXEC);
  if (descriptor < 0) {
    const int error = errno;
    Print("libgpib: ibBoardOpen failed to open device file " + device);
    Print(std::string("libgpib: ") + std::strerror(error));
    Print("libgpib: error in is_cic()!");
    status = {gpib::kIbstaErr, gpib::kEdvr, EBADF};
    return false;
  }
  close(descriptor);
  if (const char* offline = std::getenv("GPIBSTANDIN_BOARD_OFFLINE"); offline != nullptr && *offline == '1') {
    Print("libgpib: IBOPENDEV ioctl failed");
    Print("libgpib: error in is_cic()!");
    status = {gpib::kIbstaErr, gpib::kEdvr, EINVAL};
    return false;
  }
  return true;
}

standin::BusStatus InvalidDescriptor() {
  Print("libgpib: invalid descriptor");
  Print("libgpib: invalid descriptor");
  return {gpib::kIbstaErr, gpib::kEarg, 0};
}

struct Name {
  Name() { standin::SetBackend("linux-gpib", InvalidDescriptor); }
} name;

}  // namespace

STANDIN_EXPORT int ibdev(int board, int pad, int sad, int tmo, int eot, int eos) {
  bool configurationFailed = false;
  standin::BusStatus status;
  const int ud = standin::Open(board, pad, sad, tmo, eot, eos, status, [&](int minor, standin::BusStatus& failed) {
    if (!ConfigurationReady()) {
      configurationFailed = true;
      return false;
    }
    return BoardReady(minor, failed);
  });
  if (configurationFailed) return -1;
  Publish(status);
  return ud;
}
STANDIN_EXPORT int ibclr(int ud) { return Publish(standin::Clear(ud)); }
STANDIN_EXPORT int ibonl(int ud, int online) { return Publish(standin::Online(ud, online)); }
STANDIN_EXPORT int ibrd(int ud, void* buffer, long count) { return Publish(standin::Read(ud, buffer, count)); }
STANDIN_EXPORT int ibwrt(int ud, const void* buffer, long count) {
  return Publish(standin::Write(ud, buffer, count));
}
STANDIN_EXPORT int ibrsp(int ud, char* poll) { return Publish(standin::SerialPoll(ud, poll)); }
STANDIN_EXPORT int ibtrg(int ud) { return Publish(standin::Trigger(ud)); }
STANDIN_EXPORT int ibwait(int ud, int mask) { return Publish(standin::Wait(ud, mask)); }

STANDIN_EXPORT int ThreadIbsta(void) { return threadIbsta; }
STANDIN_EXPORT int ThreadIberr(void) { return threadIberr; }
STANDIN_EXPORT int ThreadIbcnt(void) { return static_cast<int>(threadIbcntl); }
STANDIN_EXPORT long ThreadIbcntl(void) { return threadIbcntl; }
