// The emulated VXI-11 gateway as a program, for the scripts that run the
// program's executables against it (the window, the Windows DLL under
// Wine) and for the independent clients' check. Prints "ready" on a line of
// its own once it listens, then serves until SIGTERM or SIGINT, or the end
// of its standard input. The simulated recorder reads the GPIBSIM_
// variables when its data address is first linked or cleared.
//
//   vxi11_emulator [--address=A] [--port=N] [--interface=NAME]
//                  [--listeners=14,15] [--eoi=record|block|never]
//                  [--after=talk|silent] [--max-recv-size=N]
//                  [--no-core-service] [--interrupt-channel]
//                  [--locked-by-other[=MS]] [--latency-us=N] [--reply-fragments=N]
//                  [--absent-device-error=N] [--absent-device-link-error=N]
//                  [--unknown-interface-error=N]
//                  [--no-partial-data-on-timeout] [--alias=NAME=DEVICE]...
//                  [--fault=CALL:NTH:KIND[:ERROR]]... [--log]
//
// --log prints the gateway's log of calls on standard error as it ends.
// --port=0 takes any free port and prints "ready PORTMAP CORE ABORT".
// A fault's CALL is a call's name (create_link, device_read,
// PMAPPROC_GETPORT, ...), NTH 0 for every call, KIND one of error, drop,
// no-reply, malformed, too-long, wrong-xid, more-bytes, split.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/drivers/vxi11/emulator/gateway.h"

namespace {

using vxi11_emulator::Call;
using vxi11_emulator::Fault;
using vxi11_emulator::Options;

volatile sig_atomic_t stopping = 0;
void Stop(int) { stopping = 1; }

bool Value(std::string_view argument, std::string_view name, std::string_view& value) {
  if (argument.rfind(name, 0) != 0) return false;
  value = argument.substr(name.size());
  return true;
}

[[noreturn]] void Usage(std::string_view argument) {
  std::fprintf(stderr, "vxi11_emulator: cannot use '%.*s'\n", static_cast<int>(argument.size()), argument.data());
  std::exit(2);
}

long long Number(std::string_view text, std::string_view argument) {
  const std::string copy(text);
  char* end = nullptr;
  const long long value = std::strtoll(copy.c_str(), &end, 10);
  if (copy.empty() || *end != '\0') Usage(argument);
  return value;
}

Fault ParseFault(std::string_view text, std::string_view argument) {
  std::string_view fields[4];
  int count = 0;
  while (count < 4) {
    const std::size_t colon = text.find(':');
    fields[count++] = text.substr(0, colon);
    if (colon == std::string_view::npos) break;
    text.remove_prefix(colon + 1);
  }
  if (count < 3) Usage(argument);
  Fault fault;
  bool known = false;
  for (int call = 0; call <= static_cast<int>(Call::kDeviceAbort); ++call) {
    if (fields[0] == vxi11_emulator::CallName(static_cast<Call>(call))) {
      fault.call = static_cast<Call>(call);
      known = true;
    }
  }
  if (!known) Usage(argument);
  fault.nth = Number(fields[1], argument);
  static constexpr std::pair<std::string_view, Fault::Kind> kKinds[] = {
      {"error", Fault::Kind::kErrorCode},         {"drop", Fault::Kind::kDropConnection},
      {"no-reply", Fault::Kind::kNoReply},        {"malformed", Fault::Kind::kMalformedReply},
      {"too-long", Fault::Kind::kTooLongReply},   {"wrong-xid", Fault::Kind::kWrongXid},
      {"more-bytes", Fault::Kind::kMoreBytesThanAsked}, {"split", Fault::Kind::kSplitReply}};
  known = false;
  for (const auto& [name, kind] : kKinds) {
    if (fields[2] == name) fault.kind = kind, known = true;
  }
  if (!known || (fault.kind == Fault::Kind::kErrorCode) != (count == 4)) Usage(argument);
  if (count == 4) fault.error = static_cast<std::int32_t>(Number(fields[3], argument));
  return fault;
}

bool printLog = false;

Options Parse(int argc, char** argv) {
  using prologix_emulator::AfterOutput;
  using prologix_emulator::EoiMode;
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    std::string_view value;
    if (Value(argument, "--address=", value)) {
      options.address = value;
    } else if (Value(argument, "--port=", value)) {
      options.portmapPort = static_cast<std::uint16_t>(Number(value, argument));
    } else if (Value(argument, "--interface=", value)) {
      options.interfaceName = value;
    } else if (Value(argument, "--listeners=", value)) {
      options.listeners.clear();
      while (!value.empty()) {
        const std::size_t comma = value.find(',');
        options.listeners.push_back(static_cast<int>(Number(value.substr(0, comma), argument)));
        value = comma == std::string_view::npos ? std::string_view{} : value.substr(comma + 1);
      }
    } else if (Value(argument, "--eoi=", value)) {
      if (value == "record")
        options.eoi = EoiMode::kEveryRecord;
      else if (value == "block")
        options.eoi = EoiMode::kEndOfBlock;
      else if (value == "never")
        options.eoi = EoiMode::kNever;
      else
        Usage(argument);
    } else if (Value(argument, "--after=", value)) {
      if (value == "talk")
        options.after = AfterOutput::kTalksOn;
      else if (value == "silent")
        options.after = AfterOutput::kFallsSilent;
      else
        Usage(argument);
    } else if (Value(argument, "--max-recv-size=", value)) {
      options.maxRecvSize = static_cast<std::uint32_t>(Number(value, argument));
    } else if (argument == "--no-core-service") {
      options.coreRegistered = false;
    } else if (argument == "--interrupt-channel") {
      options.interruptChannel = true;
    } else if (argument == "--locked-by-other") {
      options.lockedByOtherClient = true;
    } else if (Value(argument, "--locked-by-other=", value)) {
      options.lockedByOtherClient = true;
      options.otherLockFor = std::chrono::milliseconds(Number(value, argument));
    } else if (Value(argument, "--reply-fragments=", value)) {
      options.replyFragments = static_cast<int>(Number(value, argument));
    } else if (Value(argument, "--latency-us=", value)) {
      options.latency = std::chrono::microseconds(Number(value, argument));
    } else if (Value(argument, "--absent-device-error=", value)) {
      options.absentDeviceError = static_cast<std::int32_t>(Number(value, argument));
    } else if (Value(argument, "--absent-device-link-error=", value)) {
      options.absentDeviceLinkError = static_cast<std::int32_t>(Number(value, argument));
    } else if (Value(argument, "--unknown-interface-error=", value)) {
      options.unknownInterfaceError = static_cast<std::int32_t>(Number(value, argument));
    } else if (argument == "--no-partial-data-on-timeout") {
      options.partialDataOnTimeout = false;
    } else if (Value(argument, "--alias=", value)) {
      const std::size_t equals = value.find('=');
      if (equals == std::string_view::npos) Usage(argument);
      options.aliases.emplace_back(value.substr(0, equals), value.substr(equals + 1));
    } else if (argument == "--log") {
      printLog = true;
    } else if (Value(argument, "--fault=", value)) {
      options.faults.push_back(ParseFault(value, argument));
    } else {
      Usage(argument);
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  struct sigaction action {};
  action.sa_handler = Stop;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  vxi11_emulator::Gateway gateway(options);
  std::string why;
  if (!gateway.Start(why)) {
    std::fprintf(stderr, "vxi11_emulator: %s\n", why.c_str());
    return 1;
  }
  if (options.portmapPort == 0)
    std::printf("ready %u %u %u\n", gateway.PortmapPort(), gateway.CorePort(), gateway.AbortPort());
  else
    std::printf("ready\n");
  std::fflush(stdout);

  // Standard input's end is the caller's end too: a script that dies
  // leaves no gateway behind.
  pollfd input{STDIN_FILENO, POLLIN, 0};
  char buffer[256];
  while (!stopping) {
    const int ready = ::poll(&input, 1, -1);
    if (ready < 0) continue;  // a signal: the loop looks at `stopping`
    if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;
  }
  gateway.Stop();
  if (printLog)
    for (const std::string& line : gateway.Log()) std::fprintf(stderr, "%s\n", line.c_str());
  return 0;
}
