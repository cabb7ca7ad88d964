// The Prologix driver over the emulated controllers people own: one
// transfer's conversation as the program holds it (the data address opened
// and cleared, 4096 reads of 7 bytes, the command address opened and
// cleared, "N0", 27 reads of 1 byte, both addresses cleared and taken
// offline), with the port opened and the controller started as at every
// transfer. Every line from the host reaches the controller 1 ms later, as
// over USB.
//
// Counters, per transfer: lines, the lines the host sent to the controller
// (commands and data); link_ms, the time the emulated controller and its
// link were at work, which is what the transfer would take if the driver
// cost nothing; wall_over_link, the transfer's wall time over that; and
// wall_over_serial, for an AR488, the wall time over the time its serial
// line needs for the 28,700 bytes of a transfer at 115200 baud (2.49 s);
// start_ms, the time the first ibdev takes: the port opened and the
// controller started, a board's restart included.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "drivers/prologix/driver.h"
#include "drivers/prologix/endpoint.h"
#include "tests/drivers/prologix/emulator/emulator.h"

namespace {

using prologix_emulator::EmulatorOptions;
using prologix_emulator::EoiMode;
using prologix_emulator::Kind;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr auto kUsbRoundTrip = microseconds(1000);
// A byte at 115200 baud, ten bits; the serial line's time for a transfer.
constexpr auto kByteAt115200 = microseconds(87);
constexpr double kSerialSecondsOfATransfer = 28'700 * 10.0 / 115'200;

// Returns the time the first ibdev took.
double OneTransfer(prologix::Driver& driver) {
  char buffer[7];
  const auto start = std::chrono::steady_clock::now();
  const std::int32_t data = driver.ibdev(0, 14, 0, 11, 1, 0);
  const double startNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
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
  return startNs;
}

void Transfers(benchmark::State& state, EmulatorOptions options) {
  options.model.roundTrip = kUsbRoundTrip;
  options.preciseTiming = true;
  prologix_emulator::Emulator emulator(options);
  std::string failure;
  prologix::Driver driver([&] { return prologix::OpenLink(*prologix::ParseEndpoint(emulator.Port())); },
                          [&](const std::string& line) { failure = line; });
  OneTransfer(driver);
  const auto before = emulator.counters();
  double wallNs = 0;
  double startNs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    startNs += OneTransfer(driver);
    wallNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  if (!failure.empty()) state.SkipWithError(failure.c_str());
  const auto after = emulator.counters();
  const double transfers = static_cast<double>(state.iterations());
  const double linkNs = static_cast<double>((after.linkTime - before.linkTime).count());
  state.counters["lines"] = static_cast<double>(after.lines - before.lines) / transfers;
  state.counters["link_ms"] = linkNs / 1e6 / transfers;
  state.counters["wall_over_link"] = wallNs / linkNs;
  state.counters["start_ms"] = startNs / 1e6 / transfers;
  if (options.model.kind == Kind::kAr488) {
    state.counters["wall_over_serial"] = wallNs / 1e9 / transfers / kSerialSecondsOfATransfer;
  }
}

EmulatorOptions PrologixUsb(EoiMode eoi, milliseconds latency) {
  EmulatorOptions options;
  options.eoi = eoi;
  options.model.usbLatency = latency;
  return options;
}

// An AR488 on an Arduino Uno that does not restart when its port opens
// (one that does adds a second or two at every transfer).
EmulatorOptions Ar488At115200(EoiMode eoi) {
  EmulatorOptions options;
  options.eoi = eoi;
  options.model.kind = Kind::kAr488;
  options.model.byteTime = kByteAt115200;
  options.model.bothWays = true;
  return options;
}

void BM_PrologixUsb16ms_EoiAtTheEnd(benchmark::State& state) {
  Transfers(state, PrologixUsb(EoiMode::kEndOfBlock, milliseconds(16)));
}
void BM_PrologixUsb1ms_EoiAtTheEnd(benchmark::State& state) {
  Transfers(state, PrologixUsb(EoiMode::kEndOfBlock, milliseconds(1)));
}
void BM_PrologixUsb1ms_EoiEveryRecord(benchmark::State& state) {
  Transfers(state, PrologixUsb(EoiMode::kEveryRecord, milliseconds(1)));
}
void BM_PrologixUsb16ms_EoiEveryRecord(benchmark::State& state) {
  Transfers(state, PrologixUsb(EoiMode::kEveryRecord, milliseconds(16)));
}
void BM_Ar488At115200_EoiAtTheEnd(benchmark::State& state) { Transfers(state, Ar488At115200(EoiMode::kEndOfBlock)); }
// One read asked at a time, each when the program reads: the recorder
// talks again when addressed after its block, or falls silent.
void BM_Ar488At115200_EoiEveryRecord(benchmark::State& state) { Transfers(state, Ar488At115200(EoiMode::kEveryRecord)); }
void BM_Ar488At115200_EoiEveryRecord_SilentAfterBlock(benchmark::State& state) {
  EmulatorOptions options = Ar488At115200(EoiMode::kEveryRecord);
  options.after = prologix_emulator::AfterOutput::kFallsSilent;
  Transfers(state, options);
}

// One transfer on a port opened for the first time: a pseudo-terminal
// closed and opened again at once does not show the emulator a new open,
// so each transfer gets an emulator of its own, and its board restarts.
void FirstTransfers(benchmark::State& state, EmulatorOptions options) {
  options.model.roundTrip = kUsbRoundTrip;
  options.preciseTiming = true;
  double startNs = 0;
  std::string failure;
  for (auto _ : state) {
    prologix_emulator::Emulator emulator(options);
    prologix::Driver driver([&] { return prologix::OpenLink(*prologix::ParseEndpoint(emulator.Port())); },
                            [&](const std::string& line) { failure = line; });
    startNs += OneTransfer(driver);
  }
  if (!failure.empty()) state.SkipWithError(failure.c_str());
  state.counters["start_ms"] = startNs / 1e6 / static_cast<double>(state.iterations());
}

// The same AR488, EOI at the end, on boards that restart when their port
// is opened: 0 none, 1 optiboot (Uno), 2 ATmegaBOOT (old Nano), 3 stk500v2
// (Mega), 4 an ESP32's ROM. The sketch starts 20 ms after its bootloader,
// an ESP32's 400 ms after its reset.
void BM_Ar488OnABoard_EoiAtTheEnd(benchmark::State& state) {
  using prologix_emulator::Boot;
  constexpr Boot kBoots[] = {Boot::kNone, Boot::kOptiboot, Boot::kAtmegaBoot, Boot::kStk500v2, Boot::kEsp32Rom};
  EmulatorOptions options = Ar488At115200(EoiMode::kEndOfBlock);
  options.model.boot = kBoots[state.range(0)];
  options.model.greeting = false;
  if (options.model.boot != Boot::kNone) {
    options.model.restartTime = options.model.boot == Boot::kEsp32Rom ? milliseconds(400) : milliseconds(20);
  }
  FirstTransfers(state, options);
}

BENCHMARK(BM_PrologixUsb16ms_EoiAtTheEnd)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PrologixUsb1ms_EoiAtTheEnd)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PrologixUsb1ms_EoiEveryRecord)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PrologixUsb16ms_EoiEveryRecord)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Ar488At115200_EoiAtTheEnd)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Ar488At115200_EoiEveryRecord)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Ar488At115200_EoiEveryRecord_SilentAfterBlock)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Ar488OnABoard_EoiAtTheEnd)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
