// The event log and the simulated bus time, which tests and benchmarks of
// the program read back.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/sim/sim_library.h"

namespace gpibsim::test {
namespace {

using Lines = std::vector<std::string>;

TEST_F(SimTest, LogHasOneLinePerEventInCallOrder) {
  const auto log = Path("bus.log");
  SetVariable("GPIBSIM_LOG", log.string());
  {
    SimLibrary sim;
    {
      // Already loaded: the loader only counts this one.
      SimLibrary again;
    }
    const std::int32_t data = sim.OpenData();
    sim.ibclr(data);
    sim.ReadFrom(data, 7);
    const std::int32_t command = sim.RequestHeader();
    sim.ReadFrom(data, 1);
    char poll = 0;
    sim.ibrsp(data, &poll);
    sim.ibtrg(data);
    sim.ibwait(command, 0x4100);
    sim.ibwrt(command, "\0\xff", 2);
    sim.ibclr(-5);
    sim.ibonl(data, 0);
    sim.ibonl(command, 0);
  }
  EXPECT_EQ(FileLines(log), (Lines{"load", "ibdev 0 14 0 11 1 0", "ibclr 1", "ibrd 1 7", "ibdev 0 15 0 13 1 0",
                                    "ibclr 2", "ibwrt 2 4E30 2", "ibrd 1 1", "ibrsp 1", "ibtrg 1", "ibwait 2 16640",
                                    "ibwrt 2 00FF 2", "ibclr -5", "ibonl 1 0", "ibonl 2 0", "unload"}));
}

TEST_F(SimTest, LogMovesToThePathReadAtTheNextDataOpen) {
  const auto first = Path("first.log");
  const auto second = Path("second.log");
  SetVariable("GPIBSIM_LOG", first.string());
  {
    SimLibrary sim;
    sim.ibonl(sim.OpenData(), 0);
    SetVariable("GPIBSIM_LOG", second.string());
    sim.ibclr(7);
    sim.OpenData();
  }
  EXPECT_EQ(FileLines(first), (Lines{"load", "ibdev 0 14 0 11 1 0", "ibonl 1 0", "ibclr 7"}));
  EXPECT_EQ(FileLines(second), (Lines{"ibdev 0 14 0 11 1 0", "unload"}));
}

TEST_F(SimTest, UnwritableLogIsReportedOnceAndTriedAgainAtEachDataOpen) {
  const auto folder = Path("later");
  const auto log = folder / "bus.log";
  SetVariable("GPIBSIM_LOG", log.string());
  testing::internal::CaptureStderr();
  {
    SimLibrary sim;
    sim.ibonl(sim.OpenData(), 0);
    sim.ibonl(sim.OpenData(), 0);
    std::filesystem::create_directory(folder);
    sim.OpenData();
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "gpibsim: GPIBSIM_LOG='" + log.string() + "' cannot be written; logging is off\n");
  EXPECT_EQ(FileLines(log), (Lines{"ibdev 0 14 0 11 1 0", "unload"}));
}

using SimDeathTest = SimTest;

TEST_F(SimDeathTest, LogLinesSurviveAnAbruptExit) {
  const auto log = Path("bus.log");
  SetVariable("GPIBSIM_LOG", log.string());
  EXPECT_EXIT(
      {
        SimLibrary sim;
        sim.ReadFrom(sim.OpenData(), 7);
        std::_Exit(3);
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EQ(FileLines(log), (Lines{"load", "ibdev 0 14 0 11 1 0", "ibrd 1 7"}));
}

TEST_F(SimTest, LatencyIsSpentOnEveryEntryCallAndAddedUp) {
  using Clock = std::chrono::steady_clock;
  constexpr std::int64_t kLatencyUs = 300;
  constexpr int kCalls = 6;
  SimLibrary sim;
  SetVariable("GPIBSIM_LATENCY_US", std::to_string(kLatencyUs));
  const std::int64_t busBefore = sim.busTimeNs();
  const std::int64_t callsBefore = sim.callCount();
  const auto start = Clock::now();

  const std::int32_t data = sim.OpenData();
  sim.ibclr(data);
  for (int k = 0; k < 3; ++k) sim.ReadFrom(data, 7);
  sim.ibonl(data, 0);

  const auto wall = Clock::now() - start;
  const std::int64_t bus = sim.busTimeNs() - busBefore;
  EXPECT_EQ(bus, kCalls * kLatencyUs * 1000);
  EXPECT_EQ(sim.callCount() - callsBefore, kCalls);
  EXPECT_GE(std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count(), bus)
      << "the bus time must really pass before each call returns";

  // Switched off again at the next data open.
  unsetenv("GPIBSIM_LATENCY_US");
  sim.ibonl(sim.OpenData(), 0);
  EXPECT_EQ(sim.busTimeNs() - busBefore, bus);
  EXPECT_EQ(sim.callCount() - callsBefore, kCalls + 2);
}

}  // namespace
}  // namespace gpibsim::test
