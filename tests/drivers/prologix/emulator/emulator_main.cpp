// The emulated controller as a program, for scripts that run the program's
// executables against it (the window, the Windows DLL under Wine). Prints
// its port on the first line of standard output, then serves until it is
// sent SIGTERM or SIGINT, or the process that started it ends. The simulated recorder reads
// the GPIBSIM_ variables whenever the port is opened.
//
//   prologix_emulator [--tcp] [--eoi=record|block|never] [--after=talk|silent]
//                     [--kind=usb|ethernet|ar488|echo|mute] [--restart-ms=N]
//                     [--round-trip-us=N] [--byte-us=N] [--baud=N]
//                     [--usb-latency-ms=N] [--host-stops-read]
//                     [--firmware=VERSION] [--version-text=TEXT] [--verbose]
//                     [--flags=N] [--hang-at-data]
//                     [--drop-after-bytes=N]
//                     [--boot=optiboot|atmegaboot|stk500v2|esp32]
//                     [--stk500v2-quiet-ms=N] [--cr-only] [--recorder-off]
//                     [--no-greeting] [--saved-read-tmo-ms=N]
//
// --baud paces bytes both ways as a serial line of that rate does, ten
// bits a byte.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "tests/drivers/prologix/emulator/emulator.h"

namespace {

using prologix_emulator::AfterOutput;
using prologix_emulator::EmulatorOptions;
using prologix_emulator::EoiMode;
using prologix_emulator::Kind;

// Written only by the signal handler; volatile sig_atomic_t lets the main loop see the change.
volatile sig_atomic_t stopping = 0;
void Stop(int) { stopping = 1; }

// True when `argument` begins with `name` (rfind from position 0 looks only at the start); `value`
// is the rest: "--baud=9600" with "--baud=" gives "9600".
bool Value(std::string_view argument, std::string_view name, std::string_view& value) {
  if (argument.rfind(name, 0) != 0) return false;
  value = argument.substr(name.size());
  return true;
}

// Exits with status 2 naming the argument it could not use.
[[noreturn]] void Usage(const char* argument) {
  std::fprintf(stderr, "prologix_emulator: cannot use '%s'\n", argument);
  std::exit(2);
}

EmulatorOptions Parse(int argc, char** argv) {
  EmulatorOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    std::string_view value;
    // Base 10; text that is not a number gives 0, and trailing text is ignored: "12ms" gives 12.
    // Reads `value` as Value last set it.
    const auto number = [&] { return std::strtoll(std::string(value).c_str(), nullptr, 10); };
    if (argument == "--tcp") {
      options.port = EmulatorOptions::Port::kTcp;
    } else if (Value(argument, "--eoi=", value)) {
      if (value == "record")
        options.eoi = EoiMode::kEveryRecord;
      else if (value == "block")
        options.eoi = EoiMode::kEndOfBlock;
      else if (value == "never")
        options.eoi = EoiMode::kNever;
      else
        Usage(argv[i]);
    } else if (Value(argument, "--kind=", value)) {
      if (value == "usb")
        options.model.kind = Kind::kPrologixUsb;
      else if (value == "ethernet")
        options.model.kind = Kind::kPrologixEthernet;
      else if (value == "ar488")
        options.model.kind = Kind::kAr488;
      else if (value == "echo")
        options.model.kind = Kind::kEcho;
      else if (value == "mute")
        options.model.kind = Kind::kMute;
      else
        Usage(argv[i]);
    } else if (Value(argument, "--after=", value)) {
      if (value == "talk")
        options.after = AfterOutput::kTalksOn;
      else if (value == "silent")
        options.after = AfterOutput::kFallsSilent;
      else
        Usage(argv[i]);
    } else if (Value(argument, "--baud=", value)) {
      // A zero or negative rate is refused, as it would divide by zero. Ten bits a byte: 115200
      // baud gives 10'000'000 / 115200 = 86 µs after integer division.
      if (number() <= 0) Usage(argv[i]);
      options.model.byteTime = std::chrono::microseconds(10'000'000 / number());
      options.model.bothWays = true;
    } else if (Value(argument, "--usb-latency-ms=", value)) {
      options.model.usbLatency = std::chrono::milliseconds(number());
    } else if (argument == "--host-stops-read") {
      options.model.hostByteStopsRead = true;
    } else if (Value(argument, "--firmware=", value)) {
      options.model.firmware = std::string(value);
    } else if (Value(argument, "--version-text=", value)) {
      options.model.versionText = std::string(value);
    } else if (argument == "--verbose") {
      options.model.verbose = true;
    } else if (Value(argument, "--flags=", value)) {
      // Goes into the saved settings, those the controller starts with.
      options.model.saved.flags = static_cast<int>(number());
    } else if (argument == "--hang-at-data") {
      options.model.hangsAtData = true;
    } else if (Value(argument, "--boot=", value)) {
      using prologix_emulator::Boot;
      if (value == "optiboot") {
        options.model.boot = Boot::kOptiboot;
      } else if (value == "atmegaboot") {
        options.model.boot = Boot::kAtmegaBoot;
      } else if (value == "stk500v2") {
        options.model.boot = Boot::kStk500v2;
      } else if (value == "esp32") {
        options.model.boot = Boot::kEsp32Rom;
      } else {
        Usage(argv[i]);
      }
    } else if (Value(argument, "--stk500v2-quiet-ms=", value)) {
      options.model.stk500v2Quiet = std::chrono::milliseconds(number());
    } else if (argument == "--no-greeting") {
      options.model.greeting = false;
    } else if (Value(argument, "--saved-read-tmo-ms=", value)) {
      // Likewise a saved setting, not a command sent later.
      options.model.saved.readTimeoutMs = static_cast<int>(number());
    } else if (argument == "--cr-only") {
      options.model.crOnlyReplies = true;
    } else if (argument == "--recorder-off") {
      options.model.recorderOff = true;
    } else if (Value(argument, "--restart-ms=", value)) {
      options.model.restartTime = std::chrono::milliseconds(number());
    } else if (Value(argument, "--round-trip-us=", value)) {
      options.model.roundTrip = std::chrono::microseconds(number());
    } else if (Value(argument, "--byte-us=", value)) {
      // Sets the time a byte takes without `bothWays`; whichever of --byte-us and --baud comes
      // later sets the byte time, but a --baud anywhere leaves `bothWays` on.
      options.model.byteTime = std::chrono::microseconds(number());
    } else if (Value(argument, "--drop-after-bytes=", value)) {
      options.dropAfterBytes = number();
    } else {
      // Anything else, a bare "--baud" without "=" too, ends the program.
      Usage(argv[i]);
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const EmulatorOptions options = Parse(argc, argv);
  // The handler only sets the flag: a signal stops the loop below, not the process at once.
  struct sigaction action {};
  action.sa_handler = Stop;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // Linux: the kernel sends SIGTERM when the parent dies, so the emulator does not outlive its
  // script.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  prologix_emulator::Emulator emulator(options);
  // Flushed, since standard output to a pipe is fully buffered and the script waits for this first
  // line.
  std::printf("%s\n", emulator.Port().c_str());
  std::fflush(stdout);
  while (stopping == 0) usleep(50000);
  return 0;
}
