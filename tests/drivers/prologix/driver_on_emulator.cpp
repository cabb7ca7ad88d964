/*
 * Builds the fixtures for testing the Prologix driver against an emulated controller. A Bench
 * connects a driver to the emulator's port and collects every line the driver reports. A
 * ReferenceRecorder reads the simulated instrument directly, giving the byte stream the driver's
 * output is compared with.
 */
#include "tests/drivers/prologix/driver_on_emulator.h"

#include <algorithm>
#include <cctype>

#include "drivers/prologix/endpoint.h"
#include "drivers/prologix/link.h"
#include "sim/sim_config.h"

namespace prologix_testing {

const prologix::StartupTimes kQuickStartup{std::chrono::milliseconds(100), std::chrono::milliseconds(100),
                                           std::chrono::milliseconds(800)};

void PrintTo(const Status& s, std::ostream* out) {
  *out << "{ibsta 0x" << std::hex << s.ibsta << std::dec << ", iberr " << s.iberr << ", ibcnt " << s.ibcnt << "}";
}

ReferenceRecorder::ReferenceRecorder() { instrument_.Start(gpibsim::ReadConfig()); }

std::string ReferenceRecorder::Record() {
  gpibsim::Record record{};
  const auto outcome = instrument_.Read(record.data(), static_cast<std::int32_t>(record.size()));
  // The string keeps only ibcnt bytes, so a record the simulator cuts short comes back shorter.
  return std::string(reinterpret_cast<const char*>(record.data()), static_cast<std::size_t>(outcome.ibcnt));
}

std::string ReferenceRecorder::Records(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += Record();
  return bytes;
}

std::string ReferenceRecorder::Header() {
  const unsigned char command[] = {'N', '0'};
  instrument_.Receive(command, 2);
  std::string bytes(gpibsim::kHeaderSize, '\0');
  // The result is not trimmed to the read's count, so it always holds kHeaderSize bytes.
  instrument_.Read(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}

Bench::Bench(EmulatorOptions options, prologix::StartupTimes times)
    : emulator(options),
      driver([port = emulator.Port()] { return prologix::OpenLink(*prologix::ParseEndpoint(port)); },
             [this](const std::string& line) { reported.push_back(line); }, times) {}

Status Bench::Current() const {
  return {driver.LastStatus().ibsta, driver.LastStatus().iberr, driver.LastStatus().ibcnt};
}

std::string Bench::Read(std::int32_t ud, std::int32_t count) {
  std::string bytes(static_cast<std::size_t>(count), '\0');
  driver.ibrd(ud, bytes.data(), count);
  // The clamp keeps the size in range: an ibcnt of -1 gives 0, and an ibcnt of 10 with a count of
  // 8 gives 8.
  bytes.resize(static_cast<std::size_t>(std::clamp(driver.LastStatus().ibcnt, 0, count)));
  return bytes;
}

EmulatorOptions Options(prologix_emulator::EoiMode eoi, EmulatorOptions::Port port, prologix_emulator::Kind kind) {
  EmulatorOptions options;
  options.eoi = eoi;
  options.port = port;
  options.model.kind = kind;
  return options;
}

std::string NameOf(const std::string& description) {
  std::string name;
  // Every non-alphanumeric character becomes '_', so "read eoi" becomes "read_eoi".
  for (const char c : description) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

}  // namespace prologix_testing
