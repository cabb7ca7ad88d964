// The Prologix driver over the emulated controller, each round trip on the
// link 1 ms as on a USB adapter, each byte 10 µs: one transfer's conversation as the program
// holds it (the data address opened and cleared, 4096 reads of 7 bytes, the
// command address opened and cleared, "N0", 27 reads of 1 byte, both
// addresses cleared and taken offline), with the port opened and the
// controller started as at every transfer.
//
// Counters, per transfer: lines, the lines the host sent to the controller
// (commands and data); emulator_ms, the time the emulator spent on the round
// trips and bytes it was asked for; wall_over_emulator, the transfer's wall
// time over that. The instrument's EOI after every record, only at the end
// of the block, or never.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "drivers/prologix/driver.h"
#include "tests/prologix/emulator/emulator.h"

namespace {

using prologix_emulator::EoiMode;

constexpr auto kRoundTrip = std::chrono::microseconds(1000);

void OneTransfer(prologix::Driver& driver) {
  char buffer[7];
  const std::int32_t data = driver.ibdev(0, 14, 0, 11, 1, 0);
  driver.ibclr(data);
  for (int i = 0; i < 4096; ++i) driver.ibrd(data, buffer, 7);
  const std::int32_t command = driver.ibdev(0, 15, 0, 13, 1, 0);
  driver.ibclr(command);
  driver.ibwrt(command, "N0", 2);
  for (int i = 0; i < 27; ++i) driver.ibrd(data, buffer, 1);
  driver.ibclr(data);
  driver.ibclr(command);
  driver.ibonl(data, 0);
  driver.ibonl(command, 0);
}

void Transfers(benchmark::State& state, EoiMode eoi, std::chrono::microseconds byteTime) {
  prologix_emulator::EmulatorOptions options;
  options.eoi = eoi;
  options.model.roundTrip = kRoundTrip;
  options.model.byteTime = byteTime;
  options.preciseTiming = true;
  prologix_emulator::Emulator emulator(options);
  std::string failure;
  prologix::Driver driver([&] { return prologix::OpenLink(*prologix::ParseEndpoint(emulator.Port())); },
                          [&](const std::string& line) { failure = line; });
  OneTransfer(driver);
  const auto before = emulator.counters();
  double wallNs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    OneTransfer(driver);
    wallNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  if (!failure.empty()) state.SkipWithError(failure.c_str());
  const auto after = emulator.counters();
  const double transfers = static_cast<double>(state.iterations());
  const double emulatorNs = static_cast<double>((after.simulatedTime - before.simulatedTime).count());
  state.counters["lines"] = static_cast<double>(after.lines - before.lines) / transfers;
  state.counters["emulator_ms"] = emulatorNs / 1e6 / transfers;
  state.counters["wall_over_emulator"] = wallNs / emulatorNs;
}

// A link of 100 kB/s (10 µs a byte) besides the round trips.
constexpr auto kByteTime = std::chrono::microseconds(10);

void BM_EoiEveryRecord(benchmark::State& state) { Transfers(state, EoiMode::kEveryRecord, kByteTime); }
void BM_EoiAtTheEndOfTheBlock(benchmark::State& state) { Transfers(state, EoiMode::kEndOfBlock, kByteTime); }
void BM_NoEoi(benchmark::State& state) { Transfers(state, EoiMode::kNever, kByteTime); }

BENCHMARK(BM_EoiEveryRecord)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_EoiAtTheEndOfTheBlock)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_NoEoi)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
