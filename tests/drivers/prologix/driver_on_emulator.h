// The Prologix driver in this process over an emulated controller, and what
// the simulated driver's instrument sends: the reference every stream the
// driver hands out is held against.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "drivers/prologix/driver.h"
#include "gpib/gpib_status.h"
#include "sim/instrument.h"
#include "tests/drivers/prologix/emulator/emulator.h"

namespace prologix_testing {

using prologix_emulator::EmulatorOptions;

constexpr std::int32_t kCmpl = gpib::kIbstaCmpl;
constexpr std::int32_t kEnd = gpib::kIbstaEnd;
constexpr std::int32_t kErr = gpib::kIbstaErr;
constexpr std::int32_t kTimedOut = gpib::kIbstaErr | gpib::kIbstaTmo | gpib::kIbstaCmpl;
// T300ms: the data address's time-out in these tests, so that a silent
// instrument costs little time. The program's own is T1s.
constexpr std::int32_t kShortTimeout = 10;
constexpr std::int32_t kCommandTimeout = 13;
constexpr int kRecords = 4096;

struct Status {
  std::int32_t ibsta, iberr, ibcnt;
  bool operator==(const Status&) const = default;
};
void PrintTo(const Status& s, std::ostream* out);

// What the simulated driver's instrument serves, read as a card reads it.
class ReferenceRecorder {
 public:
  ReferenceRecorder();
  // The next record: seven bytes, fewer where the simulator cuts it short.
  std::string Record();
  std::string Records(int count);
  // The 27 header bytes after "N0".
  std::string Header();

 private:
  gpibsim::Instrument instrument_;
};

extern const prologix::StartupTimes kQuickStartup;

// A driver over an emulator, and what the driver told the operator.
class Bench {
 public:
  explicit Bench(EmulatorOptions options, prologix::StartupTimes times = kQuickStartup);

  Status Current() const;
  // The bytes one ibrd brings, its status in Current().
  std::string Read(std::int32_t ud, std::int32_t count);

  prologix_emulator::Emulator emulator;
  prologix::Driver driver;
  std::vector<std::string> reported;
};

EmulatorOptions Options(prologix_emulator::EoiMode eoi,
                        EmulatorOptions::Port port = EmulatorOptions::Port::kPseudoTerminal,
                        prologix_emulator::Kind kind = prologix_emulator::Kind::kPrologixUsb);

// A test name from a case's description.
std::string NameOf(const std::string& description);

}  // namespace prologix_testing
