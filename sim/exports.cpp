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
bool append_line(const std::string& path, const std::string& line) {
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (file == nullptr) return false;
  const bool written = std::fputs((line + '\n').c_str(), file) >= 0;
  return std::fclose(file) == 0 && written;
}

// One per loaded library: the static object's life is the library's.
struct Simulator {
  Simulator() : log_path(gpibsim::read_log_path()) { log("load"); }
  ~Simulator() { log("unload"); }

  // A log that cannot be written is left off until the next data open
  // names a log again, and tried again then. It is reported once: the
  // same path failing again at the next open is not news.
  void log(const std::string& line) {
    if (log_path.empty() || append_line(log_path, line)) return;
    if (log_path != unwritable_log_path) {
      std::fprintf(stderr, "gpibsim: GPIBSIM_LOG='%s' cannot be written; logging is off\n", log_path.c_str());
      unwritable_log_path = log_path;
    }
    log_path.clear();
  }

  std::mutex mutex;
  gpibsim::Instrument instrument;
  std::string log_path;
  std::string unwritable_log_path;
  std::int64_t latency_us = 0;
  // Handles as handed out by ibdev; empty while that address is offline.
  std::optional<std::int32_t> data_ud;
  std::optional<std::int32_t> command_ud;
  std::atomic<std::int64_t> bus_time_ns{0};
  std::atomic<std::int64_t> driver_time_ns{0};
  std::atomic<std::int64_t> call_count{0};
};

Simulator simulator;

void log_call(const char* name, std::initializer_list<std::int64_t> arguments) {
  if (simulator.log_path.empty()) return;
  std::string line = name;
  for (const std::int64_t argument : arguments) line += ' ' + std::to_string(argument);
  simulator.log(line);
}

// A missing or empty buffer shows as "-" so that the line keeps its fields.
std::string hex_bytes(const void* buffer, std::int32_t count) {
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

void log_write(std::int32_t ud, const void* buffer, std::int32_t count) {
  if (simulator.log_path.empty()) return;
  simulator.log("ibwrt " + std::to_string(ud) + ' ' + hex_bytes(buffer, count) + ' ' + std::to_string(count));
}

// Holds the library for one entry call and spends that call's bus time
// before the caller gets control back. Busy-waiting, because a sleep
// overshoots by tens of microseconds and the benchmarks compare the
// program's wall time with exactly this bus time.
class Call {
 public:
  Call() : start_(Clock::now()), lock_(simulator.mutex) { ++simulator.call_count; }
  ~Call() {
    const std::int64_t latency_us = simulator.latency_us;
    if (latency_us > 0) {
      const auto deadline = start_ + std::chrono::microseconds(latency_us);
      while (Clock::now() < deadline) {
      }
      simulator.bus_time_ns += latency_us * 1000;
    }
    // What the call really took, overshoot and the library's own
    // locking included: set against the caller's wall time it shows
    // the caller's own share.
    lock_.unlock();
    simulator.driver_time_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

 private:
  Clock::time_point start_;
  std::unique_lock<std::mutex> lock_;
};

std::int32_t publish(gpibsim::Outcome outcome) {
  user_ibsta = outcome.ibsta;
  user_iberr = outcome.iberr;
  user_ibcnt = outcome.ibcnt;
  return outcome.ibsta;
}

constexpr gpibsim::Outcome kDone{gpibsim::kCmpl, 0, 0};
constexpr gpibsim::Outcome kBadHandle{gpibsim::kErr, gpibsim::kEdvr, 0};
constexpr gpibsim::Outcome kBadArgument{gpibsim::kErr, gpibsim::kEarg, 0};

bool is_data(std::int32_t ud) { return simulator.data_ud == ud; }
bool is_command(std::int32_t ud) { return simulator.command_ud == ud; }

bool is_open(std::int32_t ud) { return is_data(ud) || is_command(ud); }

// Opening the data address starts a new conversation, and that is when the
// environment is read again: a test changes it between transfers while the
// library stays loaded. The old data handle is gone even if the new open
// fails.
void start_conversation() {
  simulator.data_ud.reset();
  gpibsim::Config config = gpibsim::read_config();
  simulator.log_path = config.log_path;
  simulator.latency_us = config.latency_us;
  simulator.instrument.start(std::move(config));
}

std::int32_t open_device(std::int32_t pad, std::int32_t board) {
  const gpibsim::Config& config = simulator.instrument.config();
  if (board != kBoard) {
    publish({gpibsim::kErr, gpibsim::kEneb, 0});
    return -1;
  }
  if (pad != kDataPad && pad != kCommandPad) {
    publish(kBadArgument);
    return -1;
  }
  const bool data = pad == kDataPad;
  const std::int32_t handle = data ? config.data_handle : config.command_handle;
  if (handle < 0) {
    publish({gpibsim::kErr, config.ibdev_iberr, 0});
    return handle;
  }
  (data ? simulator.data_ud : simulator.command_ud) = handle;
  publish(kDone);
  return handle;
}

gpibsim::Outcome read_from(std::int32_t ud, void* buffer, std::int32_t count) {
  if (!is_open(ud)) return kBadHandle;
  if (count < 0 || (buffer == nullptr && count > 0)) return kBadArgument;
  // The command address never talks; a real read there runs into the
  // timeout.
  if (!is_data(ud)) return {gpibsim::kErr | gpibsim::kTmo | gpibsim::kCmpl, gpibsim::kEabo, 0};
  return simulator.instrument.read(static_cast<unsigned char*>(buffer), count);
}

gpibsim::Outcome write_to(std::int32_t ud, const void* buffer, std::int32_t count) {
  if (!is_open(ud)) return kBadHandle;
  if (count < 0 || (buffer == nullptr && count > 0)) return kBadArgument;
  if (is_command(ud)) {
    simulator.instrument.receive(static_cast<const unsigned char*>(buffer), count);
  }
  return {gpibsim::kCmpl, 0, count};
}

}  // namespace

extern "C" {

GPIBSIM_EXPORT std::int32_t GPIB_CALL ibdev(std::int32_t board, std::int32_t pad, std::int32_t sad, std::int32_t tmo,
                                            std::int32_t eot, std::int32_t eos) {
  Call call;
  if (board == kBoard && pad == kDataPad) start_conversation();
  log_call("ibdev", {board, pad, sad, tmo, eot, eos});
  return open_device(pad, board);
}

GPIBSIM_EXPORT std::int32_t GPIB_CALL ibclr(std::int32_t ud) {
  Call call;
  log_call("ibclr", {ud});
  return publish(is_open(ud) ? kDone : kBadHandle);
}

GPIBSIM_EXPORT std::int32_t GPIB_CALL ibonl(std::int32_t ud, std::int32_t v) {
  Call call;
  log_call("ibonl", {ud, v});
  if (!is_open(ud)) return publish(kBadHandle);
  if (v == 0) (is_data(ud) ? simulator.data_ud : simulator.command_ud).reset();
  return publish(kDone);
}

GPIBSIM_EXPORT std::int32_t GPIB_CALL ibrd(std::int32_t ud, void* buf, std::int32_t cnt) {
  Call call;
  log_call("ibrd", {ud, cnt});
  return publish(read_from(ud, buf, cnt));
}

GPIBSIM_EXPORT std::int32_t GPIB_CALL ibwrt(std::int32_t ud, const void* buf, std::int32_t cnt) {
  Call call;
  log_write(ud, buf, cnt);
  return publish(write_to(ud, buf, cnt));
}

GPIBSIM_EXPORT std::int32_t GPIB_CALL ibrsp(std::int32_t ud, char* spr) {
  Call call;
  log_call("ibrsp", {ud});
  if (!is_open(ud)) return publish(kBadHandle);
  if (spr == nullptr) return publish(kBadArgument);
  *spr = 0;  // the recorder never requests service
  return publish({gpibsim::kCmpl, 0, 1});
}

GPIBSIM_EXPORT std::int32_t GPIB_CALL ibtrg(std::int32_t ud) {
  Call call;
  log_call("ibtrg", {ud});
  return publish(is_open(ud) ? kDone : kBadHandle);
}

GPIBSIM_EXPORT std::int32_t GPIB_CALL ibwait(std::int32_t ud, std::int32_t mask) {
  Call call;
  log_call("ibwait", {ud, mask});
  return publish(is_open(ud) ? kDone : kBadHandle);
}

// For the benchmarks: simulated bus time spent and entry calls made since
// the library was loaded.
GPIBSIM_EXPORT std::int64_t gpibsim_bus_time_ns(void) { return simulator.bus_time_ns; }
GPIBSIM_EXPORT std::int64_t gpibsim_driver_time_ns(void) { return simulator.driver_time_ns; }
GPIBSIM_EXPORT std::int64_t gpibsim_call_count(void) { return simulator.call_count; }

}  // extern "C"

#include "gpib/driver_export_checks.h"
