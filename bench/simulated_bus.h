// Timing whole transfers against the simulated bus. The simulator keeps two
// clocks: the bus time it was asked to spend, and the time its calls really
// took (a busy-wait on a virtual machine overshoots now and then). The wall
// time over the second is the program's own share, once the time its
// exports took to reach the disk is set apart: that depends on the disk.
#pragma once

#include <dlfcn.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench/sync_clock.h"

namespace bench {

// Holds the simulated driver for the whole run, so that no measured
// transfer pays for loading it.
inline void* Simulator() {
  static void* library = dlopen("libgpib-32.so", RTLD_NOW);
  return library;
}

inline std::int64_t SimulatorCounter(const char* name) {
  auto counter = reinterpret_cast<std::int64_t (*)()>(dlsym(Simulator(), name));
  return counter != nullptr ? counter() : 0;
}

// Runs `oneTransfer` once to warm up, then once per iteration on a bus of
// `latencyUs` per call, and reports sync_us (the time a transfer waits for
// its export to reach the disk), own_us (the program's own time a transfer,
// outside the driver's calls and that wait), wall_over_bus, and
// wall_over_driver (the wall time without that wait over the driver's).
template <typename OneTransfer>
void MeasureTransfers(benchmark::State& state, int latencyUs, OneTransfer&& oneTransfer) {
  if (Simulator() == nullptr) {
    state.SkipWithError("libgpib-32.so not found: put the simulator on LD_LIBRARY_PATH");
    return;
  }
  setenv("GPIBSIM_LATENCY_US", std::to_string(latencyUs).c_str(), 1);
  unsetenv("GPIBSIM_LOG");
  oneTransfer();
  double wallNs = 0;
  const std::int64_t busBefore = SimulatorCounter("gpibsim_bus_time_ns");
  const std::int64_t driverBefore = SimulatorCounter("gpibsim_driver_time_ns");
  const std::int64_t syncBefore = SyncTimeNs();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    oneTransfer();
    wallNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  const double busNs = static_cast<double>(SimulatorCounter("gpibsim_bus_time_ns") - busBefore);
  const double driverNs = static_cast<double>(SimulatorCounter("gpibsim_driver_time_ns") - driverBefore);
  const double syncNs = static_cast<double>(SyncTimeNs() - syncBefore);
  const double iterations = static_cast<double>(state.iterations());
  state.counters["sync_us"] = syncNs / 1000.0 / iterations;
  state.counters["own_us"] = (wallNs - syncNs - driverNs) / 1000.0 / iterations;
  if (busNs > 0) {
    state.counters["wall_over_bus"] = wallNs / busNs;
    state.counters["wall_over_driver"] = (wallNs - syncNs) / driverNs;
  }
}

}  // namespace bench
