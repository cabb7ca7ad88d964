// The driver's exported names, the event log and the simulated bus time.
// Everything else in the library is hidden, so a program that binds to an
// entry the library's export list leaves out fails just as with the real
// driver.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>

#include "gpib/gpib_entry_types.h"
#include "sim/instrument.h"
#include "sim/sim_config.h"

#if defined(_WIN32)
// The .def file names the exports, undecorated even for __stdcall.
#define GPIBSIM_EXPORT
#else
#define GPIBSIM_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
GPIBSIM_EXPORT std::int32_t user_ibsta = 0;
GPIBSIM_EXPORT std::int32_t user_iberr = 0;
GPIBSIM_EXPORT std::int32_t user_ibcnt = 0;
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kDataPad = 14;
constexpr std::int32_t kCommandPad = 15;
constexpr std::int32_t kBoard = 0;

// Opened per line: the program may leave with exit() right after a call,
// and every line before that must already be in the file.
bool AppendLine(const std::string& path, const std::string& line) {
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (file == nullptr) return false;
  const bool written = std::fputs((line + '\n').c_str(), file) >= 0;
  return std::fclose(file) == 0 && written;
}

// One per loaded library: the static object's life is the library's.
struct Simulator {
  Simulator() : logPath(gpibsim::ReadLogPath()) { Log("load"); }
  ~Simulator() { Log("unload"); }

  // A log that cannot be written is left off until the next data open
  // names a log again, and tried again then. It is reported once: the
  // same path failing again at the next open is not news.
  void Log(const std::string& line) {
    if (logPath.empty() || AppendLine(logPath, line)) return;
    if (logPath != unwritableLogPath) {
      std::fprintf(stderr, "gpibsim: GPIBSIM_LOG='%s' cannot be written; logging is off\n", logPath.c_str());
      unwritableLogPath = logPath;
    }
    logPath.clear();
  }

  std::mutex mutex;
  gpibsim::Instrument instrument;
  std::string logPath;
  std::string unwritableLogPath;
  std::int64_t latencyUs = 0;
  // Handles as handed out by ibdev; empty while that address is offline.
  std::optional<std::int32_t> dataUd;
  std::optional<std::int32_t> commandUd;
  std::atomic<std::int64_t> busTimeNs{0};
  std::atomic<std::int64_t> driverTimeNs{0};
  std::atomic<std::int64_t> callCount{0};
};

Simulator simulator;

void LogCall(const char* name, std::initializer_list<std::int64_t> arguments) {
  if (simulator.logPath.empty()) return;
  std::string line = name;
  for (const std::int64_t argument : arguments) line += ' ' + std::to_string(argument);
  simulator.Log(line);
}

// A missing or empty buffer shows as "-" so that the line keeps its fields.
std::string HexBytes(const void* buffer, std::int32_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (buffer == nullptr || count <= 0) return "-";
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  std::string text;
  for (std::int32_t i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

void LogWrite(std::int32_t ud, const void* buffer, std::int32_t count) {
  if (simulator.logPath.empty()) return;
  simulator.Log("ibwrt " + std::to_string(ud) + ' ' + HexBytes(buffer, count) + ' ' + std::to_string(count));
}

// Holds the library for one entry call and spends that call's bus time
// before the caller gets control back. Busy-waiting, because a sleep
// overshoots by tens of microseconds and the benchmarks compare the
// program's wall time with exactly this bus time.
class Call {
 public:
  Call() : start_(Clock::now()), lock_(simulator.mutex) { ++simulator.callCount; }
  ~Call() {
    const std::int64_t latencyUs = simulator.latencyUs;
    if (latencyUs > 0) {
      const auto deadline = start_ + std::chrono::microseconds(latencyUs);
      while (Clock::now() < deadline) {
      }
      simulator.busTimeNs += latencyUs * 1000;
    }
    // What the call really took, overshoot and the library's own
    // locking included: set against the caller's wall time it shows
    // the caller's own share.
    lock_.unlock();
    simulator.driverTimeNs += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

 private:
  Clock::time_point start_;
  std::unique_lock<std::mutex> lock_;
};

std::int32_t Publish(gpibsim::Outcome outcome) {
  user_ibsta = outcome.ibsta;
  user_iberr = outcome.iberr;
  user_ibcnt = outcome.ibcnt;
  return outcome.ibsta;
}

constexpr gpibsim::Outcome kDone{gpibsim::kCmpl, 0, 0};
constexpr gpibsim::Outcome kBadHandle{gpibsim::kErr, gpibsim::kEdvr, 0};
constexpr gpibsim::Outcome kBadArgument{gpibsim::kErr, gpibsim::kEarg, 0};

bool IsData(std::int32_t ud) { return simulator.dataUd == ud; }
bool IsCommand(std::int32_t ud) { return simulator.commandUd == ud; }

bool IsOpen(std::int32_t ud) { return IsData(ud) || IsCommand(ud); }

// Opening the data address starts a new conversation, and that is when the
// environment is read again: a test changes it between transfers while the
// library stays loaded. The old data handle is gone even if the new open
// fails.
void StartConversation() {
  simulator.dataUd.reset();
  gpibsim::Config config = gpibsim::ReadConfig();
  simulator.logPath = config.logPath;
  simulator.latencyUs = config.latencyUs;
  simulator.instrument.Start(std::move(config));
}

std::int32_t OpenDevice(std::int32_t pad, std::int32_t board) {
  const gpibsim::Config& config = simulator.instrument.CurrentConfig();
  if (board != kBoard) {
    Publish({gpibsim::kErr, gpibsim::kEneb, 0});
    return -1;
  }
  if (pad != kDataPad && pad != kCommandPad) {
    Publish(kBadArgument);
    return -1;
  }
  const bool data = pad == kDataPad;
  const std::int32_t handle = data ? config.dataHandle : config.commandHandle;
  if (handle < 0) {
    Publish({gpibsim::kErr, config.ibdevIberr, 0});
    return handle;
  }
  (data ? simulator.dataUd : simulator.commandUd) = handle;
  Publish(kDone);
  return handle;
}

gpibsim::Outcome ReadFrom(std::int32_t ud, void* buffer, std::int32_t count) {
  if (!IsOpen(ud)) return kBadHandle;
  if (count < 0 || (buffer == nullptr && count > 0)) return kBadArgument;
  // The command address never talks; a real read there runs into the
  // timeout.
  if (!IsData(ud)) return {gpibsim::kErr | gpibsim::kTmo | gpibsim::kCmpl, gpibsim::kEabo, 0};
  return simulator.instrument.Read(static_cast<unsigned char*>(buffer), count);
}

gpibsim::Outcome WriteTo(std::int32_t ud, const void* buffer, std::int32_t count) {
  if (!IsOpen(ud)) return kBadHandle;
  if (count < 0 || (buffer == nullptr && count > 0)) return kBadArgument;
  if (IsCommand(ud)) {
    simulator.instrument.Receive(static_cast<const unsigned char*>(buffer), count);
  }
  return {gpibsim::kCmpl, 0, count};
}

// An entry whose only answer is whether `ud` is open: a clear, a trigger
// or a wait, to none of which the recorder reacts.
std::int32_t AnswerOpenHandle(const char* name, std::int32_t ud, std::initializer_list<std::int64_t> arguments) {
  Call call;
  LogCall(name, arguments);
  return Publish(IsOpen(ud) ? kDone : kBadHandle);
}

}  // namespace

extern "C" {

GPIBSIM_EXPORT std::int32_t GPIB_CALL ibdev(std::int32_t board, std::int32_t pad, std::int32_t sad, std::int32_t tmo,
                                            std::int32_t eot, std::int32_t eos) {
  Call call;
  if (board == kBoard && pad == kDataPad) StartConversation();
  LogCall("ibdev", {board, pad, sad, tmo, eot, eos});
  return OpenDevice(pad, board);
}

GPIBSIM_EXPORT std::int32_t GPIB_CALL ibclr(std::int32_t ud) { return AnswerOpenHandle("ibclr", ud, {ud}); }

GPIBSIM_EXPORT std::int32_t GPIB_CALL ibonl(std::int32_t ud, std::int32_t v) {
  Call call;
  LogCall("ibonl", {ud, v});
  if (!IsOpen(ud)) return Publish(kBadHandle);
  if (v == 0) (IsData(ud) ? simulator.dataUd : simulator.commandUd).reset();
  return Publish(kDone);
}

GPIBSIM_EXPORT std::int32_t GPIB_CALL ibrd(std::int32_t ud, void* buf, std::int32_t cnt) {
  Call call;
  LogCall("ibrd", {ud, cnt});
  return Publish(ReadFrom(ud, buf, cnt));
}

GPIBSIM_EXPORT std::int32_t GPIB_CALL ibwrt(std::int32_t ud, const void* buf, std::int32_t cnt) {
  Call call;
  LogWrite(ud, buf, cnt);
  return Publish(WriteTo(ud, buf, cnt));
}

GPIBSIM_EXPORT std::int32_t GPIB_CALL ibrsp(std::int32_t ud, char* spr) {
  Call call;
  LogCall("ibrsp", {ud});
  if (!IsOpen(ud)) return Publish(kBadHandle);
  if (spr == nullptr) return Publish(kBadArgument);
  *spr = 0;  // the recorder never requests service
  return Publish({gpibsim::kCmpl, 0, 1});
}

GPIBSIM_EXPORT std::int32_t GPIB_CALL ibtrg(std::int32_t ud) { return AnswerOpenHandle("ibtrg", ud, {ud}); }

GPIBSIM_EXPORT std::int32_t GPIB_CALL ibwait(std::int32_t ud, std::int32_t mask) {
  return AnswerOpenHandle("ibwait", ud, {ud, mask});
}

// For the benchmarks: simulated bus time spent and entry calls made since
// the library was loaded.
GPIBSIM_EXPORT std::int64_t gpibsim_bus_time_ns(void) { return simulator.busTimeNs; }
GPIBSIM_EXPORT std::int64_t gpibsim_driver_time_ns(void) { return simulator.driverTimeNs; }
GPIBSIM_EXPORT std::int64_t gpibsim_call_count(void) { return simulator.callCount; }

}  // extern "C"

#include "gpib/driver_export_checks.h"
