// The VXI-11 driver against the emulated gateway, in a network namespace of
// the test's own: the program's conversation byte for byte, the status a
// card gives for every fault, the lines that name the gateway, locks, the
// abort channel, and that no link or lock is ever left behind.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "drivers/vxi11/driver.h"
#include "gpib/gpib_status.h"
#include "tests/drivers/gpib-adapter/adapter_harness.h"
#include "tests/drivers/vxi11/emulator/gateway.h"
#include "tests/drivers/prologix/emulator/recorder_on_bus.h"
#include "tests/support/private_network.h"

namespace {

bool g_privateNetwork = false;
std::string g_privateNetworkWhy;

using vxi11::Problem;
using vxi11_emulator::Call;
using vxi11_emulator::Fault;
using namespace std::chrono_literals;

constexpr std::int32_t kData = 14;
constexpr std::int32_t kCommand = 15;
constexpr std::int32_t kOneSecond = 11;  // the program's time-out codes
constexpr std::int32_t kTenSeconds = 13;
constexpr std::int32_t k100ms = 9;

// What the recorder sends on its own: the reference the gateway's bytes
// must match.
std::string RecorderBytes(int address, std::size_t count) {
  prologix_emulator::RecorderOnBus recorder(prologix_emulator::EoiMode::kEveryRecord);
  recorder.Start();
  std::string bytes;
  while (bytes.size() < count) {
    const auto byte = recorder.Peek(address);
    if (!byte) break;
    bytes += static_cast<char>(byte->value);
    recorder.Take();
  }
  return bytes;
}

vxi11::DriverOptions FastOptions() {
  vxi11::DriverOptions options;
  options.lockWait = 300ms;
  options.connectLimit = 2s;
  options.replyMargin = 300ms;
  return options;
}

class Vxi11Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_privateNetwork) GTEST_SKIP() << g_privateNetworkWhy;
  }

  // Starts the gateway; the test fails when it cannot listen.
  std::unique_ptr<vxi11_emulator::Gateway> StartGateway(vxi11_emulator::Options options = {}) {
    auto gateway = std::make_unique<vxi11_emulator::Gateway>(std::move(options));
    std::string why;
    EXPECT_TRUE(gateway->Start(why)) << why;
    return gateway;
  }

  static vxi11::GatewayName Local(const std::string& interfaceName = "gpib0") { return {"127.0.0.1", interfaceName}; }

  // The program's conversation up to the header; the bytes read.
  static std::string Conversation(vxi11::Driver& driver, int samples) {
    std::string got;
    const std::int32_t data = driver.ibdev(0, kData, 0, kOneSecond, 1, 0);
    EXPECT_GT(data, 0);
    EXPECT_EQ(driver.ibclr(data) & gpib::kIbstaErr, 0);
    for (int k = 0; k < samples; ++k) {
      char record[7];
      const std::int32_t status = driver.ibrd(data, record, 7);
      EXPECT_EQ(status, gpib::kIbstaCmpl | gpib::kIbstaEnd) << "sample " << k;
      got.append(record, static_cast<std::size_t>(driver.LastStatus().ibcnt));
    }
    const std::int32_t command = driver.ibdev(0, kCommand, 0, kTenSeconds, 1, 0);
    EXPECT_GT(command, 0);
    EXPECT_EQ(driver.ibclr(command) & gpib::kIbstaErr, 0);
    EXPECT_EQ(driver.ibwrt(command, "N0", 2), gpib::kIbstaCmpl);
    EXPECT_EQ(driver.LastStatus().ibcnt, 2);
    for (int k = 0; k < 27; ++k) {
      char byte = 0;
      EXPECT_EQ(driver.ibrd(data, &byte, 1) & gpib::kIbstaErr, 0) << "header byte " << k;
      got.append(&byte, static_cast<std::size_t>(driver.LastStatus().ibcnt));
    }
    EXPECT_EQ(driver.ibonl(data, 0), gpib::kIbstaCmpl);
    EXPECT_EQ(driver.ibonl(command, 0), gpib::kIbstaCmpl);
    return got;
  }
};

TEST_F(Vxi11Driver, ReadsTheRecordersBytesAsTheRecorderSendsThem) {
  auto gateway = StartGateway();
  vxi11::Driver driver(Local(), FastOptions());
  const std::string got = Conversation(driver, 64);
  // The same bytes as the recorder's own, in its sample records then its
  // header (the header follows the samples the recorder sent, its N0 reply).
  const std::string samples = RecorderBytes(kData, 64 * 7);
  ASSERT_EQ(got.size(), 64u * 7 + 27);
  EXPECT_EQ(got.substr(0, samples.size()), samples);
  const auto counters = gateway->counters();
  EXPECT_EQ(counters.linksOpen, 0);
  EXPECT_EQ(counters.locksHeld, 0);
  // Each link locked, "N0" sent with END on its last byte.
  const auto log = gateway->Log();
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& line) { return line.rfind("device_lock", 0) == 0; }), 2);
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.rfind("device_write", 0) == 0 && line.find("2 bytes END") != std::string::npos;
  }));
  // device_read asks exactly the count the program asked.
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.rfind("device_read", 0) == 0 && line.find(" 7") != std::string::npos;
  }));
}

TEST_F(Vxi11Driver, ReadsTheSameWhenTheGatewaySplitsItsRecordsOrWritesInPieces) {
  vxi11_emulator::Options options;
  options.faults = {{Call::kDeviceRead, 0, Fault::Kind::kSplitReply, 0}};
  options.maxRecvSize = 1024;
  auto gateway = StartGateway(options);
  vxi11::Driver driver(Local(), FastOptions());
  EXPECT_EQ(Conversation(driver, 8).substr(0, 56), RecorderBytes(kData, 56));
  // A write over maxRecvSize goes in pieces, END with the last one only.
  const std::int32_t command = driver.ibdev(0, kCommand, 0, kOneSecond, 1, 0);
  const std::string long_(2500, 'x');
  EXPECT_EQ(driver.ibwrt(command, long_.data(), static_cast<std::int32_t>(long_.size())) & gpib::kIbstaErr, 0);
  EXPECT_EQ(driver.LastStatus().ibcnt, 2500);
  const auto log = gateway->Log();
  std::vector<std::string> writes;
  for (const auto& line : log) {
    if (line.rfind("device_write", 0) == 0 && line.find("N0") == std::string::npos && line.find(" 2 bytes") == std::string::npos) {
      writes.push_back(line);
    }
  }
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].find("END"), std::string::npos);
  EXPECT_EQ(writes[1].find("END"), std::string::npos);
  EXPECT_NE(writes[2].find("452 bytes END"), std::string::npos) << writes[2];
  driver.ibonl(command, 0);
}

// Each fault of one call: the status a card gives, the problem told, and
// no link or lock left on the gateway once the program takes the device
// offline; the next transfer works again.
TEST_F(Vxi11Driver, EveryFaultGivesACardsStatusAndLeavesNothingBehind) {
  struct Case {
    const char* what;
    Fault fault;
    std::int32_t ibsta;
    std::int32_t iberr;
    Problem problem;
    const char* lineHas;
  };
  const std::vector<Case> cases = {
      {"read time-out", {Call::kDeviceRead, 1, Fault::Kind::kErrorCode, 15},
       gpib::kIbstaErr | gpib::kIbstaTmo | gpib::kIbstaCmpl, gpib::kEabo, Problem::kNone, ""},
      {"write with no listener", {Call::kDeviceWrite, 1, Fault::Kind::kErrorCode, 17}, gpib::kIbstaErr, gpib::kEnol,
       Problem::kNoInstrument, "No instrument listens at GPIB address 15"},
      {"clear not supported", {Call::kDeviceClear, 1, Fault::Kind::kErrorCode, 8}, gpib::kIbstaErr, gpib::kEcap,
       Problem::kRefused, "refused device_clear to gpib0,15 (operation not supported)"},
      {"gateway vanishes mid-read", {Call::kDeviceRead, 1, Fault::Kind::kDropConnection, 0}, gpib::kIbstaErr,
       gpib::kEdvr, Problem::kLost, "The connection to the gateway 127.0.0.1 was lost during device_read"},
      {"reply cut short", {Call::kDeviceRead, 1, Fault::Kind::kMalformedReply, 0}, gpib::kIbstaErr, gpib::kEdvr,
       Problem::kBadAnswer, "malformed"},
      {"reply too long", {Call::kDeviceRead, 1, Fault::Kind::kTooLongReply, 0}, gpib::kIbstaErr, gpib::kEdvr,
       Problem::kBadAnswer, "longer than"},
      {"reply to another call", {Call::kDeviceRead, 1, Fault::Kind::kWrongXid, 0}, gpib::kIbstaErr, gpib::kEdvr,
       Problem::kBadAnswer, "another call"},
      {"more bytes than asked", {Call::kDeviceRead, 1, Fault::Kind::kMoreBytesThanAsked, 0}, gpib::kIbstaErr,
       gpib::kEdvr, Problem::kBadAnswer, "more bytes than asked for (7)"},
      {"no reply at all", {Call::kDeviceRead, 1, Fault::Kind::kNoReply, 0},
       gpib::kIbstaErr | gpib::kIbstaTmo | gpib::kIbstaCmpl, gpib::kEabo, Problem::kNoAnswer,
       "did not answer device_read in time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vxi11_emulator::Options options;
    options.faults = {c.fault};
    auto gateway = StartGateway(options);
    vxi11::Driver driver(Local(), FastOptions());
    const std::int32_t data = driver.ibdev(0, kData, 0, k100ms, 1, 0);
    const std::int32_t command = driver.ibdev(0, kCommand, 0, k100ms, 1, 0);
    ASSERT_GT(data, 0);
    ASSERT_GT(command, 0);
    std::int32_t status = 0;
    char record[7] = {};
    switch (c.fault.call) {
      case Call::kDeviceRead: status = driver.ibrd(data, record, 7); break;
      case Call::kDeviceWrite: status = driver.ibwrt(command, "N0", 2); break;
      default: status = driver.ibclr(command); break;
    }
    EXPECT_EQ(status, c.ibsta);
    EXPECT_EQ(driver.LastStatus().ibsta, c.ibsta);
    EXPECT_EQ(driver.LastStatus().iberr, c.iberr);
    EXPECT_EQ(driver.LastProblem(), c.problem);
    const auto line = driver.LastProblemLine();
    if (*c.lineHas == '\0') {
      EXPECT_FALSE(line);
    } else {
      ASSERT_TRUE(line);
      EXPECT_NE(line->find(c.lineHas), std::string::npos) << *line;
      adapter_testing::ExpectTheWindowsKnow(*line);
    }
    // Released as after any failure; nothing stays on the gateway.
    EXPECT_EQ(driver.ibonl(data, 0) & gpib::kIbstaErr, 0);
    EXPECT_EQ(driver.ibonl(command, 0) & gpib::kIbstaErr, 0);
    // The gateway frees a lost connection's links as it notices the close:
    // the next transfer's ibdev, on a new connection, waits for no lock.
    const std::string again = Conversation(driver, 2);
    EXPECT_EQ(again.size(), 2u * 7 + 27);
    const auto counters = gateway->counters();
    EXPECT_EQ(counters.linksOpen, 0);
    EXPECT_EQ(counters.locksHeld, 0);
  }
}

TEST_F(Vxi11Driver, NamesWhatIsWrongWithTheGatewayItself) {
  struct Case {
    const char* what;
    bool start;
    vxi11_emulator::Options options;
    vxi11::GatewayName name;
    std::int32_t pad;
    std::int32_t iberr;
    Problem problem;
    const char* lineHas;
  };
  vxi11_emulator::Options unregistered;
  unregistered.coreRegistered = false;
  vxi11_emulator::Options hpib;
  hpib.interfaceName = "hpib";
  vxi11_emulator::Options nobodyAt14;
  nobodyAt14.listeners = {kCommand};
  const std::vector<Case> cases = {
      {"unknown host", false, {}, {"no-such-gateway.invalid", "gpib0"}, kData, gpib::kEdvr, Problem::kHostUnknown,
       "no-such-gateway.invalid is unknown"},
      {"no route", false, {}, {"192.0.2.1", "gpib0"}, kData, gpib::kEdvr, Problem::kNoRoute,
       "The gateway 192.0.2.1 cannot be reached"},
      {"nothing on port 111", false, {}, Local(), kData, gpib::kEdvr, Problem::kNoPortmapper,
       "Nothing answers on port 111"},
      {"no VXI-11 service", true, unregistered, Local(), kData, gpib::kEdvr, Problem::kNoService,
       "offers no VXI-11 service"},
      {"interface refused", true, hpib, Local("gpib0"), kData, gpib::kEneb, Problem::kInterfaceRefused,
       "refuses the interface name 'gpib0'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<vxi11_emulator::Gateway> gateway;
    if (c.start) gateway = StartGateway(c.options);
    vxi11::Driver driver(c.name, FastOptions());
    EXPECT_EQ(driver.ibdev(0, c.pad, 0, kOneSecond, 1, 0), -1);
    EXPECT_EQ(driver.LastStatus().ibsta & gpib::kIbstaErr, gpib::kIbstaErr);
    EXPECT_EQ(driver.LastStatus().iberr, c.iberr);
    EXPECT_EQ(driver.LastProblem(), c.problem);
    const auto line = driver.LastProblemLine();
    ASSERT_TRUE(line);
    EXPECT_NE(line->find(c.lineHas), std::string::npos) << *line;
    adapter_testing::ExpectTheWindowsKnow(*line);
    if (gateway) {
      EXPECT_EQ(gateway->counters().linksOpen, 0);
    }
  }
  // The interface named as the gateway names it works.
  auto gateway = StartGateway(hpib);
  vxi11::Driver driver(Local("hpib"), FastOptions());
  EXPECT_EQ(Conversation(driver, 1).size(), 7u + 27);
}

TEST_F(Vxi11Driver, WaitsForAnotherComputersLockThenSaysSo) {
  {
    SCOPED_TRACE("held for longer than the wait");
    vxi11_emulator::Options options;
    options.lockedByOtherClient = true;
    auto gateway = StartGateway(options);
    vxi11::Driver driver(Local(), FastOptions());
    EXPECT_EQ(driver.ibdev(0, kData, 0, kOneSecond, 1, 0), -1);
    EXPECT_EQ(driver.LastProblem(), Problem::kLocked);
    const auto line = driver.LastProblemLine();
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("Another computer is using the recorder"), std::string::npos) << *line;
    EXPECT_NE(line->find("0.3 s"), std::string::npos) << *line;
    adapter_testing::ExpectTheWindowsKnow(*line);
    EXPECT_EQ(gateway->counters().linksOpen, 0);
    // Once the other computer is done, the recorder is this one's.
    gateway->ReleaseOtherClientLock();
    EXPECT_EQ(Conversation(driver, 1).size(), 7u + 27);
  }
  {
    SCOPED_TRACE("let go of within the wait");
    vxi11_emulator::Options options;
    options.lockedByOtherClient = true;
    options.otherLockFor = 100ms;
    auto gateway = StartGateway(options);
    vxi11::DriverOptions patient = FastOptions();
    patient.lockWait = 20s;
    vxi11::Driver driver(Local(), patient);
    EXPECT_EQ(Conversation(driver, 1).size(), 7u + 27);
  }
}

TEST_F(Vxi11Driver, ReleasesEveryLinkWhenTheProgramEndsWithoutIbonl) {
  auto gateway = StartGateway();
  {
    vxi11::Driver driver(Local(), FastOptions());
    ASSERT_GT(driver.ibdev(0, kData, 0, kOneSecond, 1, 0), 0);
    ASSERT_GT(driver.ibdev(0, kCommand, 0, kOneSecond, 1, 0), 0);
    EXPECT_EQ(gateway->counters().locksHeld, 2);
  }
  EXPECT_EQ(gateway->counters().linksOpen, 0);
  EXPECT_EQ(gateway->counters().locksHeld, 0);
}

TEST_F(Vxi11Driver, TheGatewayGoneBetweenCallsIsALostConnection) {
  auto gateway = StartGateway();
  vxi11::Driver driver(Local(), FastOptions());
  const std::int32_t data = driver.ibdev(0, kData, 0, kOneSecond, 1, 0);
  ASSERT_GT(data, 0);
  gateway->Stop();
  char record[7];
  EXPECT_EQ(driver.ibrd(data, record, 7), gpib::kIbstaErr);
  EXPECT_EQ(driver.LastProblem(), Problem::kLost);
  const auto line = driver.LastProblemLine();
  ASSERT_TRUE(line);
  adapter_testing::ExpectTheWindowsKnow(*line);
  EXPECT_EQ(driver.ibonl(data, 0), gpib::kIbstaCmpl);
}

void NoteSignal(int) {}

// Runs `call` on this thread while another sends it SIGUSR1 until the call
// has returned: a signal that comes before the wait starts breaks nothing,
// the next one does. The handler is installed without SA_RESTART, as the
// program's stop signals break a wait in poll() whatever their flags.
template <typename Call>
std::int32_t Interrupted(Call call) {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  struct sigaction before {};
  sigaction(SIGUSR1, &action, &before);
  std::atomic<bool> done{false};
  const pthread_t caller = pthread_self();
  std::thread interrupter([&] {
    while (!done) {
      pthread_kill(caller, SIGUSR1);
      std::this_thread::sleep_for(20ms);
    }
  });
  const std::int32_t result = call();
  done = true;
  interrupter.join();
  sigaction(SIGUSR1, &before, nullptr);
  return result;
}

// A signal that breaks the wait of a call (Ctrl+C, SIGTERM: the program
// looks at its stop request after the call) aborts the call through the
// abort channel: the gateway frees its bus at once, long before the call's
// own time-out (10 s, 20 s here), and nothing is left on it.
TEST_F(Vxi11Driver, AnInterruptedCallIsAbortedThroughTheAbortChannel) {
  {
    SCOPED_TRACE("a read at an address that never talks");
    auto gateway = StartGateway();
    vxi11::Driver driver(Local(), FastOptions());
    const std::int32_t command = driver.ibdev(0, kCommand, 0, kTenSeconds, 1, 0);
    ASSERT_GT(command, 0);
    char byte = 0;
    const std::int32_t status = Interrupted([&] { return driver.ibrd(command, &byte, 1); });
    EXPECT_EQ(status & gpib::kIbstaErr, gpib::kIbstaErr);
    EXPECT_EQ(driver.LastStatus().iberr, gpib::kEabo);
    EXPECT_EQ(driver.LastStatus().ibcnt, 0);
    EXPECT_FALSE(driver.LastProblemLine());
    EXPECT_EQ(gateway->counters().aborts, 1);
    EXPECT_EQ(driver.ibonl(command, 0), gpib::kIbstaCmpl);
    EXPECT_EQ(gateway->counters().linksOpen, 0);
  }
  {
    SCOPED_TRACE("the wait for another computer's lock");
    vxi11_emulator::Options options;
    options.lockedByOtherClient = true;
    auto gateway = StartGateway(options);
    vxi11::DriverOptions patient = FastOptions();
    patient.lockWait = 20s;
    vxi11::Driver driver(Local(), patient);
    EXPECT_EQ(Interrupted([&] { return driver.ibdev(0, kData, 0, kOneSecond, 1, 0); }), -1);
    EXPECT_EQ(driver.LastStatus().iberr, gpib::kEabo);
    EXPECT_EQ(driver.LastProblem(), Problem::kNone);
    EXPECT_EQ(gateway->counters().aborts, 1);
    EXPECT_EQ(gateway->counters().linksOpen, 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // First, before any thread: the namespace is the calling thread's.
  g_privateNetwork = testing_support::EnterPrivateNetwork(g_privateNetworkWhy);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
