/*
 * Keeps one process-wide bus behind a single mutex, which every exported library call reaches.
 * Open hands out the descriptors configured for board 0 at addresses 14 (data) and 15 (command).
 * Every later call checks its descriptor against those two before it acts. Each call is logged
 * first, with the name given to SetBackend at the head of the line. Reads on the data descriptor
 * come from the instrument, and writes on the command descriptor feed it. Every result returns as
 * a BusStatus, which the caller reports in its own library's form.
 */
#include "tests/drivers/gpib-adapter/standin_bus.h"

#include <climits>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include "sim/instrument.h"
#include "sim/sim_config.h"

namespace standin {

namespace {

constexpr int kDataPad = 14;
constexpr int kCommandPad = 15;

// The state every call shares, read and changed only while `mutex` is held.
struct Bus {
  std::mutex mutex;
  const char* backend = "?";
  InvalidDescriptorAnswer invalidDescriptor = nullptr;
  gpibsim::Instrument instrument;
  // Read once at start-up, then replaced by the configuration's path at each new opening of the
  // data address.
  std::string logPath = gpibsim::ReadLogPath();
  // Empty when that address is not open or has been taken offline. An empty optional never equals
  // a descriptor, so IsOpen is false for every descriptor.
  std::optional<int> dataUd;
  std::optional<int> commandUd;
};

Bus bus;

// An empty path turns logging off. The file is opened for append on each call, so lines from
// several calls add up.
void Log(const std::string& call) {
  if (bus.logPath.empty()) return;
  if (std::FILE* file = std::fopen(bus.logPath.c_str(), "a")) {
    std::fprintf(file, "%s %s\n", bus.backend, call.c_str());
    std::fclose(file);
  }
}

BusStatus From(const gpibsim::Outcome& outcome) { return {outcome.ibsta, outcome.iberr, outcome.ibcnt}; }

const BusStatus kDone{gpibsim::kCmpl, 0, 0};
const BusStatus kBadArgument{gpibsim::kErr, gpibsim::kEarg, 0};

bool IsData(int ud) { return bus.dataUd == ud; }
bool IsCommand(int ud) { return bus.commandUd == ud; }
bool IsOpen(int ud) { return IsData(ud) || IsCommand(ud); }

// A backend without an answer of its own reports ERR and EDVR with count 0.
BusStatus BadHandle() {
  return bus.invalidDescriptor != nullptr ? bus.invalidDescriptor() : BusStatus{gpibsim::kErr, gpibsim::kEdvr, 0};
}

}  // namespace

void SetBackend(const char* backend, InvalidDescriptorAnswer invalidDescriptor) {
  bus.backend = backend;
  bus.invalidDescriptor = invalidDescriptor;
}

// Holds the bus lock for the whole open, including `boardCheck`.
int Open(int board, int pad, int sad, int tmo, int eot, int eos, BusStatus& status, const BoardCheck& boardCheck) {
  std::lock_guard<std::mutex> lock(bus.mutex);
  // Opening the data address ends the previous conversation before any check, so even a failed
  // open leaves no data descriptor.
  if (board == 0 && pad == kDataPad) {
    bus.dataUd.reset();
    gpibsim::Config config = gpibsim::ReadConfig();
    bus.logPath = config.logPath;
    bus.instrument.Start(std::move(config));
  }
  Log("ibdev " + std::to_string(board) + ' ' + std::to_string(pad) + ' ' + std::to_string(sad) + ' ' +
      std::to_string(tmo) + ' ' + std::to_string(eot) + ' ' + std::to_string(eos));
  // Runs after the call is logged and before the board and address checks, so the library's own
  // failure and its status come first.
  if (boardCheck && !boardCheck(board, status)) return -1;
  const gpibsim::Config& config = bus.instrument.CurrentConfig();
  if (board != 0) {
    status = {gpibsim::kErr, gpibsim::kEneb, 0};
    return -1;
  }
  if (pad != kDataPad && pad != kCommandPad) {
    status = kBadArgument;
    return -1;
  }
  const bool data = pad == kDataPad;
  const int handle = data ? config.dataHandle : config.commandHandle;
  // A negative handle in the configuration makes the open fail with that handle and the configured
  // iberr.
  if (handle < 0) {
    status = {gpibsim::kErr, config.ibdevIberr, 0};
    return handle;
  }
  (data ? bus.dataUd : bus.commandUd) = handle;
  status = kDone;
  return handle;
}

BusStatus Clear(int ud) {
  std::lock_guard<std::mutex> lock(bus.mutex);
  Log("ibclr " + std::to_string(ud));
  return IsOpen(ud) ? kDone : BadHandle();
}

BusStatus Online(int ud, int online) {
  std::lock_guard<std::mutex> lock(bus.mutex);
  Log("ibonl " + std::to_string(ud) + ' ' + std::to_string(online));
  if (!IsOpen(ud)) return BadHandle();
  // Taking a descriptor offline forgets it, and later calls on it get BadHandle.
  if (online == 0) (IsData(ud) ? bus.dataUd : bus.commandUd).reset();
  return kDone;
}

BusStatus Read(int ud, void* buffer, long count) {
  std::lock_guard<std::mutex> lock(bus.mutex);
  Log("ibrd " + std::to_string(ud) + ' ' + std::to_string(count));
  if (!IsOpen(ud)) return BadHandle();
  // The count must fit the instrument's int32 argument, and a null buffer is allowed only for zero
  // bytes.
  if (count < 0 || count > INT_MAX || (buffer == nullptr && count > 0)) return kBadArgument;
  // The command address never talks: a read there runs into the time-out.
  if (!IsData(ud)) return {gpibsim::kErr | gpibsim::kTmo | gpibsim::kCmpl, gpibsim::kEabo, 0};
  return From(bus.instrument.Read(static_cast<unsigned char*>(buffer), static_cast<std::int32_t>(count)));
}

BusStatus Write(int ud, const void* buffer, long count) {
  std::lock_guard<std::mutex> lock(bus.mutex);
  std::string bytes;
  // At most the first 64 bytes are logged, as hex, while the full count is logged after them; "-"
  // stands for no bytes.
  for (long i = 0; buffer != nullptr && i < count && i < 64; ++i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<const unsigned char*>(buffer)[i]);
    bytes += hex;
  }
  Log("ibwrt " + std::to_string(ud) + ' ' + (bytes.empty() ? "-" : bytes) + ' ' + std::to_string(count));
  if (!IsOpen(ud)) return BadHandle();
  if (count < 0 || count > INT_MAX || (buffer == nullptr && count > 0)) return kBadArgument;
  if (IsCommand(ud)) bus.instrument.Receive(static_cast<const unsigned char*>(buffer), static_cast<std::int32_t>(count));
  // Every valid write reports the full count done; bytes written to the data address are not
  // passed on.
  return {gpibsim::kCmpl, 0, count};
}

BusStatus SerialPoll(int ud, char* poll) {
  std::lock_guard<std::mutex> lock(bus.mutex);
  Log("ibrsp " + std::to_string(ud));
  if (!IsOpen(ud)) return BadHandle();
  if (poll == nullptr) return kBadArgument;
  *poll = 0x40;  // a status byte the adapter must hand back unchanged
  return {gpibsim::kCmpl, 0, 1};
}

BusStatus Trigger(int ud) {
  std::lock_guard<std::mutex> lock(bus.mutex);
  Log("ibtrg " + std::to_string(ud));
  return IsOpen(ud) ? kDone : BadHandle();
}

BusStatus Wait(int ud, int mask) {
  std::lock_guard<std::mutex> lock(bus.mutex);
  Log("ibwait " + std::to_string(ud) + ' ' + std::to_string(mask));
  // The status word a wait returns has CMPL and the device's state bits.
  return IsOpen(ud) ? BusStatus{gpibsim::kCmpl | 0x0800, 0, 0} : BadHandle();
}

}  // namespace standin
