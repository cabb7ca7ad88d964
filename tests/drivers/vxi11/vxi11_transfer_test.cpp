// The real command line through the adapter libgpib-32.so and the emulated
// VXI-11 gateway (in this process, on port 111 of the test's own network
// namespace): the export byte for byte as through the simulated driver,
// however the gateway is named and wherever the recorder sends EOI; and
// what the operator reads, with the exit code, for each way a gateway
// fails. The adapter is the build that reads the machine's files under a
// test folder, so nothing of this machine's GPIB set-up takes part.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/drivers/gpib-adapter/adapter_harness.h"
#include "tests/drivers/vxi11/emulator/gateway.h"
#include "tests/support/private_network.h"
#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/simulator.h"

namespace {

using prologix_emulator::AfterOutput;
using prologix_emulator::EoiMode;
using testing_support::ProcessResult;
using testing_support::ProcessSetup;
using testing_support::ReadFileBytes;
using testing_support::RunProcess;
using testing_support::ScratchDir;
using testing_support::SimulatorSettings;
using testing_support::WriteFileBytes;
using vxi11_emulator::Call;
using vxi11_emulator::Fault;
using vxi11_emulator::Gateway;
using Environment = std::map<std::string, std::optional<std::string>>;
using Clock = std::chrono::steady_clock;

// Set once in main before any thread starts. While it is false, SetUp skips every test of the
// fixture and gives g_privateNetworkWhy as the reason.
bool g_privateNetwork = false;
std::string g_privateNetworkWhy;

// This is the exact start of standard error when opening the device fails. Each failure case
// requires stderr to begin with one of these texts byte for byte, and compares the rest with the
// case's advice.
constexpr char kDriverFailedAtOpen[] =
    "1-ibdev error  ibsta = $8000  iberr = 0\nibsta ===>   ERR\niberr ===>   EDVR\nibcntl = 0\n";
// Expected start of standard error when the read, rather than the open, is what fails. The
// connection-loss case and the bad-answer cases share it.
constexpr char kDriverFailedAtRead[] =
    "2-ibrd error  ibsta = $8000  iberr = 0\nibsta ===>   ERR\niberr ===>   EDVR\nibcntl = 0\n";
// Expected start of standard error when the read ends by time-out. Both "no instrument, found when
// reading" cases share it.
constexpr char kTimedOutAtRead[] =
    "2-ibrd error  ibsta = $C100  iberr = 6\nibsta ===>   ERR  TMO  CMPL\niberr ===>   EABO\nibcntl = 0\n";
// The advice both read-time "no instrument" cases expect, whichever error the gateway gives for
// the missing listener.
constexpr char kNoInstrumentAdvice[] =
    "No instrument answers at GPIB address 14: check that the Nicolet 2081 is switched on, set to address 14, and "
    "that the GPIB cable is plugged in at both ends.\n";

// The advice line is a sentence of the driver's: whether it starts with a
// capital is not what these tests are about.
std::string FirstLetterUp(std::string text) {
  // The cast through unsigned char keeps std::toupper defined for bytes above 127. Empty text
  // comes back unchanged.
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// Each test gets a fresh ScratchDir and simulator settings. gateway_ stays null until
// StartGateway, so a test that never calls it runs the program against an address where nothing
// listens.
class ThroughAVxi11Gateway : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip happens before any gateway is built, so a test never binds port 111 outside the
    // private namespace.
    if (!g_privateNetwork) GTEST_SKIP() << g_privateNetworkWhy;
  }

  // The options are moved into the new gateway. If Start fails, the test is failed with the reason
  // the gateway wrote into why.
  void StartGateway(vxi11_emulator::Options options = {}) {
    gateway_ = std::make_unique<Gateway>(std::move(options));
    std::string why;
    ASSERT_TRUE(gateway_->Start(why)) << why;
  }

  // The config and machine roots point inside the scratch folder. GPIB_VXI11 takes the gateway
  // argument as given, so a nullopt argument gives it no value, just like the lock wait, Prologix
  // and backend entries listed here.
  Environment CliEnvironment(const std::optional<std::string>& gateway) {
    return {{"LD_LIBRARY_PATH", TEST_ROOT_ADAPTER_DIR},
            {"LC_ALL", "C"},
            {"GPIB_VXI11", gateway},
            {"GPIB_VXI11_LOCK_WAIT", std::nullopt},
            {"GPIB_PROLOGIX", std::nullopt},
            {"GPIB_ADAPTER_BACKEND", std::nullopt},
            {"XDG_CONFIG_HOME", dir / "config"},
            {"GPIB_ADAPTER_TEST_ROOT", dir / "machine"}};
  }

  // CLI_PATH is put in front as the program name. Entries in extra replace same-named ones by key,
  // which is how a test changes LC_ALL or GPIB_VXI11_LOCK_WAIT.
  ProcessResult RunCli(std::vector<std::string> arguments, const std::optional<std::string>& gateway,
                       const Environment& extra = {}) {
    arguments.insert(arguments.begin(), CLI_PATH);
    Environment environment = CliEnvironment(gateway);
    for (const auto& [name, value] : extra) environment[name] = value;
    return RunProcess(arguments, environment);
  }

  // The same export through the simulated driver.
  std::string Reference(std::vector<std::string> arguments, const std::string& locale) {
    // The reference run writes to its own file, reference.txt, so it never touches the wave.txt
    // the gateway run writes.
    arguments.insert(arguments.begin(), CLI_PATH);
    arguments.push_back(dir / "reference.txt");
    // This run gets only the simulator's library path and the locale. The locale decides how
    // numbers are written, so it must match the one the gateway run uses.
    const auto result = RunProcess(arguments, {{"LD_LIBRARY_PATH", SIM_DIR}, {"LC_ALL", locale}});
    // This is EXPECT and not ASSERT, so after a failed reference run the caller still compares
    // against whatever the file holds.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return ReadFileBytes(dir / "reference.txt");
  }

  // Nothing left behind on the gateway: no link, no lock.
  void ExpectGatewayLeftClean() {
    // Links are polled because the gateway may count the link's closing only after the program has
    // exited. Locks are read once, after links reach zero.
    EXPECT_TRUE(WaitForGateway([](const vxi11_emulator::Counters& c) { return c.linksOpen == 0; }))
        << "a link was left open";
    EXPECT_EQ(gateway_->counters().locksHeld, 0);
  }

  template <typename Ready>
  bool WaitForGateway(Ready ready) {
    // Polls every 2 ms for up to 30 s. It returns false instead of failing, so each caller adds
    // its own message.
    const auto guard = Clock::now() + std::chrono::seconds(30);
    while (!ready(gateway_->counters())) {
      if (Clock::now() > guard) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // dir is declared before sim, so it is built first; sim's log path is derived from it.
  ScratchDir dir;
  SimulatorSettings sim{dir / "sim.log"};
  // Null in any test that never calls StartGateway; Failures tests this before checking what was
  // left on the gateway.
  std::unique_ptr<Gateway> gateway_;
};

// One export run through the gateway. The same options and locale are given to the
// simulated-driver reference.
struct TransferCase {
  const char* what;
  std::vector<std::string> options;
  const char* locale;
  EoiMode eoi;
  // Given to the program as written, in any of the name forms the cases try.
  const char* gatewayName;    // GPIB_VXI11
  // The interface name the emulated gateway accepts; it must match the name the program derives
  // from gatewayName.
  const char* interfaceName;  // the gateway's
};

// Found by argument-dependent lookup, so test output names the case by its what text instead of
// dumping its bytes.
void PrintTo(const TransferCase& c, std::ostream* out) { *out << c.what; }

class WholeTransfer : public ThroughAVxi11Gateway, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(WholeTransfer, WritesTheSameFileAsTheSimulatedDriver) {
  const TransferCase& c = GetParam();
  // The French header writes commas where the others write points. It is set before Reference, so
  // the simulated driver's run reads it.
  sim.Set("GPIBSIM_HEADER",
          std::string(c.locale) == "fr_FR.UTF-8" ? "110+0000+00002,5E-031,0E-06" : "110+0000+00002.5E-031.0E-06");
  // The reference is taken before the gateway is started.
  const std::string expected = Reference(c.options, c.locale);
  vxi11_emulator::Options options;
  options.eoi = c.eoi;
  options.interfaceName = c.interfaceName;
  StartGateway(options);
  std::vector<std::string> arguments = c.options;
  arguments.push_back(dir / "wave.txt");
  // The locale is overridden so the gateway run formats numbers the same way as the reference.
  const auto result = RunCli(arguments, c.gatewayName, {{"LC_ALL", c.locale}});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // Compared with == inside EXPECT_TRUE, so a mismatch prints only the message and not both whole
  // exports.
  EXPECT_TRUE(ReadFileBytes(dir / "wave.txt") == expected) << "the export differs from the simulated driver's";
  ExpectGatewayLeftClean();
  const auto counters = gateway_->counters();
  // These counts are the same for all four cases, so neither the EOI mode, the gateway's name form
  // nor the options may change what crosses the gateway.
  EXPECT_EQ(counters.linksCreated, 2) << "one link for each address";
  EXPECT_EQ(counters.bytesRead, 4096 * 7 + 27) << "no byte read that the program did not ask for";
  EXPECT_EQ(counters.bytesWritten, 2);
}

// Together the cases try every EoiMode and four forms of GPIB_VXI11: bare host, HOST/INTERFACE,
// and the TCPIP and TCPIP0 ...::INTFC forms, one of them with a host name. The generator names
// them Case0 to Case3, because the what texts hold characters gtest refuses in test names.
INSTANTIATE_TEST_SUITE_P(
    OptionsLocalesNames, WholeTransfer,
    ::testing::Values(
        TransferCase{"raw, French, EOI every record", {"-r"}, "fr_FR.UTF-8", EoiMode::kEveryRecord, "127.0.0.1", "gpib0"},
        TransferCase{"scaled, English, EOI at the end, HOST/INTERFACE",
                     {},
                     "en_US.UTF-8",
                     EoiMode::kEndOfBlock,
                     "127.0.0.1/gpib0",
                     "gpib0"},
        TransferCase{"raw two channels, no EOI, an HP E2050A's hpib in VISA's form",
                     {"-r", "-2", "-s", ";"},
                     "fr_FR.UTF-8",
                     EoiMode::kNever,
                     "TCPIP::127.0.0.1::hpib::INTFC",
                     "hpib"},
        TransferCase{"scaled two channels, TCPIP0 and a host name",
                     {"-2", "-s", "\t"},
                     "en_US.UTF-8",
                     EoiMode::kEveryRecord,
                     "TCPIP0::localhost::gpib0::INTFC",
                     "gpib0"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Each way a gateway fails: the program's four boxes, then the adapter's
// line in plain words naming the gateway, exit code 1, the earlier export
// kept, and nothing left locked or linked on the gateway.
struct FailureCase {
  // Printed as the case's name by the PrintTo below.
  const char* what;
  void (*gateway)(vxi11_emulator::Options&);  // nullptr: no gateway at all
  // The value given to GPIB_VXI11.
  const char* gatewayName;
  // The exact text standard error must start with.
  const char* boxes;
  // The rest of standard error after boxes, compared once its first letter is made a capital.
  const char* advice;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.what; }

class Failures : public ThroughAVxi11Gateway, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Failures, SayWhatWentWrongInPlainWords) {
  const FailureCase& c = GetParam();
  // Written first, so the test can check that a failed run leaves the earlier export untouched.
  WriteFileBytes(dir / "wave.txt", "previous");
  vxi11_emulator::Options options;
  // With a null gateway function nothing is started, so nothing listens on port 111 in the
  // namespace.
  if (c.gateway != nullptr) {
    c.gateway(options);
    StartGateway(options);
  }
  // A one-second lock wait makes the locked case fail quickly; that case's advice quotes this 1 s.
  const auto result = RunCli({"-r", dir / "wave.txt"}, c.gatewayName, {{"GPIB_VXI11_LOCK_WAIT", "1"}});
  EXPECT_EQ(result.exitCode, 1);
  // rfind at position 0 works as a starts-with test. It is an ASSERT, so the substr calls below
  // never cut up an unrelated message.
  ASSERT_EQ(result.err.rfind(c.boxes, 0), 0u) << result.err;
  EXPECT_EQ(FirstLetterUp(result.err.substr(std::string(c.boxes).size())), c.advice);
  // The same line is the advice the windows show after their four boxes.
  adapter_testing::ExpectTheWindowsKnow(result.err.substr(std::string(c.boxes).size()));
  // The file must still hold exactly what was written before the run.
  EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), "previous");
  // Skipped for the case that starts no gateway.
  if (gateway_) ExpectGatewayLeftClean();
}

// The unknown-host case still starts a default gateway, but names a host under .invalid, which
// never resolves. The four interface and create_link cases differ from the open-failure boxes,
// while the read-time cases share theirs.
INSTANTIATE_TEST_SUITE_P(
    EachFailure, Failures,
    ::testing::Values(
        FailureCase{"host unknown", [](vxi11_emulator::Options&) {}, "nohost.invalid", kDriverFailedAtOpen,
                    "The gateway's host name nohost.invalid is unknown (Temporary failure in name resolution): check "
                    "the name in GPIB_VXI11 or the settings, or give its IP address.\n"},
        FailureCase{"nothing on port 111", nullptr, "127.0.0.1", kDriverFailedAtOpen,
                    "Nothing answers on port 111 (the portmapper) of 127.0.0.1 (Connection refused): check "
                    "that this address is the LAN/GPIB gateway's, and that it has finished starting.\n"},
        FailureCase{"a portmapper without the VXI-11 service",
                    [](vxi11_emulator::Options& o) { o.coreRegistered = false; }, "127.0.0.1", kDriverFailedAtOpen,
                    "The address 127.0.0.1 answers but offers no VXI-11 service (its portmapper knows no VXI-11 core channel): "
                    "check that this address is a LAN/GPIB gateway's and that its VXI-11 server is on.\n"},
        FailureCase{"the interface name refused", [](vxi11_emulator::Options& o) { o.interfaceName = "hpib"; },
                    "127.0.0.1",
                    "1-ibdev error  ibsta = $8000  iberr = 7\nibsta ===>   ERR\niberr ===>   ENEB\nibcntl = 0\n",
                    "The gateway 127.0.0.1 refuses the interface name 'gpib0' (device not accessible): give the "
                    "name it uses after a '/', such as GPIB_VXI11=127.0.0.1/hpib for an HP E2050A (gpib0 for an "
                    "E5810A/B or an ICS 8065).\n"},
        FailureCase{"the interface name refused as a syntax error",
                    [](vxi11_emulator::Options& o) {
                      // The gateway now accepts only hpib, while the program asks for gpib0, the
                      // name it uses when GPIB_VXI11 gives none.
                      o.interfaceName = "hpib";
                      // The same refusal as the previous case but with another error code. The
                      // boxes stay the same, and only the advice's parenthesis changes.
                      o.unknownInterfaceError = 1;
                    },
                    "127.0.0.1",
                    "1-ibdev error  ibsta = $8000  iberr = 7\nibsta ===>   ERR\niberr ===>   ENEB\nibcntl = 0\n",
                    "The gateway 127.0.0.1 refuses the interface name 'gpib0' (syntax error): give the name it "
                    "uses after a '/', such as GPIB_VXI11=127.0.0.1/hpib for an HP E2050A (gpib0 for an E5810A/B "
                    "or an ICS 8065).\n"},
        FailureCase{"no instrument at the address, found when reading",
                    [](vxi11_emulator::Options& o) { o.listeners = {15}; }, "127.0.0.1", kTimedOutAtRead,
                    kNoInstrumentAdvice},
        FailureCase{"no instrument at the address, a gateway that times out its handshake",
                    [](vxi11_emulator::Options& o) {
                      // Only address 15 is listening, so the program's address 14 has no
                      // instrument.
                      o.listeners = {15};
                      // Another error for the missing device. The boxes and advice expected are
                      // the same as in the previous case.
                      o.absentDeviceError = 15;
                    },
                    "127.0.0.1", kTimedOutAtRead, kNoInstrumentAdvice},
        FailureCase{"no instrument at the address, refused at create_link",
                    [](vxi11_emulator::Options& o) {
                      // Here the missing device is refused when the link is created instead of
                      // during the read, so the boxes are those of a failed open.
                      o.listeners = {15};
                      o.absentDeviceLinkError = 3;
                    },
                    "127.0.0.1",
                    "1-ibdev error  ibsta = $8000  iberr = 2\nibsta ===>   ERR\niberr ===>   ENOL\nibcntl = 0\n",
                    "The gateway 127.0.0.1 has no instrument at GPIB address 14 (device not accessible): check "
                    "that the recorder is on, cabled to the gateway, and set to that address.\n"},
        FailureCase{"a lock another computer keeps",
                    [](vxi11_emulator::Options& o) { o.lockedByOtherClient = true; }, "127.0.0.1",
                    kDriverFailedAtOpen,
                    "Another computer is using the recorder at gpib0,14 through the gateway 127.0.0.1 (it kept it "
                    "locked for the 1 s this computer waited): try again when its transfer is over.\n"},
        FailureCase{"the connection lost mid-transfer",
                    [](vxi11_emulator::Options& o) { o.faults = {{Call::kDeviceRead, 100, Fault::Kind::kDropConnection, 0}}; },
                    "127.0.0.1", kDriverFailedAtRead,
                    "The connection to the gateway 127.0.0.1 was lost during device_read to gpib0,14 (closed by the "
                    "gateway): check that the gateway is on and on the network, then try again.\n"},
        FailureCase{"more bytes than asked",
                    [](vxi11_emulator::Options& o) {
                      // A device_read answer carrying more data than was asked for. The advice
                      // says that nothing of it was kept.
                      o.faults = {{Call::kDeviceRead, 100, Fault::Kind::kMoreBytesThanAsked, 0}};
                    },
                    "127.0.0.1", kDriverFailedAtRead,
                    "The gateway 127.0.0.1 gave an answer that cannot be used to device_read (it sent more bytes than "
                    "asked for (7)); nothing of it was kept: restart the gateway, or ask its maker about its VXI-11 "
                    "server.\n"},
        FailureCase{"an answer to another call",
                    [](vxi11_emulator::Options& o) { o.faults = {{Call::kDeviceRead, 100, Fault::Kind::kWrongXid, 0}}; },
                    "127.0.0.1", kDriverFailedAtRead,
                    "The gateway 127.0.0.1 gave an answer that cannot be used to device_read (it answered another "
                    "call than the one asked); nothing of it was kept: restart the gateway, or ask its maker about "
                    "its VXI-11 server.\n"},
        FailureCase{"a malformed answer",
                    [](vxi11_emulator::Options& o) {
                      // A device_read answer that cannot be parsed. The expected boxes are the
                      // read-failure ones.
                      o.faults = {{Call::kDeviceRead, 100, Fault::Kind::kMalformedReply, 0}};
                    },
                    "127.0.0.1", kDriverFailedAtRead,
                    "The gateway 127.0.0.1 gave an answer that cannot be used to device_read (its answer to "
                    "device_read is malformed); nothing of it was kept: restart the gateway, or ask its maker about "
                    "its VXI-11 server.\n"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A gateway whose every reply comes in several record fragments.
TEST_F(ThroughAVxi11Gateway, RepliesInSeveralFragmentsAreTakenWhole) {
  // The reference uses the C locale, which is the one CliEnvironment sets.
  const std::string expected = Reference({"-r"}, "C");
  vxi11_emulator::Options options;
  // Every reply record is split into four fragments; the export must still match the reference
  // byte for byte.
  options.replyFragments = 4;
  StartGateway(options);
  const auto result = RunCli({"-r", dir / "wave.txt"}, "127.0.0.1");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(ReadFileBytes(dir / "wave.txt") == expected) << "the export differs from the simulated driver's";
  ExpectGatewayLeftClean();
}

// Another computer's lock that goes within the wait: the transfer waits
// for it, then writes the same file.
TEST_F(ThroughAVxi11Gateway, ALockReleasedWithinTheWaitIsWaitedFor) {
  const std::string expected = Reference({"-r"}, "C");
  vxi11_emulator::Options options;
  options.lockedByOtherClient = true;
  // The other client's lock is held for 500 ms, well inside the 10 s wait given below.
  options.otherLockFor = std::chrono::milliseconds(500);
  StartGateway(options);
  // The wait is long enough that the run must succeed once the lock is released, with nothing left
  // locked.
  const auto result = RunCli({"-r", dir / "wave.txt"}, "127.0.0.1", {{"GPIB_VXI11_LOCK_WAIT", "10"}});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(ReadFileBytes(dir / "wave.txt") == expected) << "the export differs from the simulated driver's";
  ExpectGatewayLeftClean();
}

// Stopped by SIGTERM while a read waits on a silent recorder: the read is
// aborted through the abort channel, the links and locks are let go, the
// earlier export is kept. The aborted read comes back with ERR, and the run
// still ends as the stop it is, not as a bus failure.
TEST_F(ThroughAVxi11Gateway, AnInterruptedRunAbortsTheReadAndLeavesNothingBehind) {
  sim.Set("GPIBSIM_FAIL_READ", "50");
  StartGateway();
  WriteFileBytes(dir / "wave.txt", "previous");
  ProcessSetup setup;
  setup.environment = CliEnvironment("127.0.0.1");
  setup.signal = SIGTERM;
  // The signal is sent only once the gateway counts one waiting call, so it lands while a read is
  // pending.
  setup.signalWhen = [this] { return gateway_->counters().waiting == 1; };
  const auto result = RunProcess({CLI_PATH, "-r", dir / "wave.txt"}, setup);
  // 128 plus the signal number, so the run is reported as stopped and not as a bus failure.
  EXPECT_EQ(result.exitCode, 128 + SIGTERM);
  EXPECT_EQ(result.err, "Transfert interrompu.\n");
  EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), "previous");
  EXPECT_EQ(gateway_->counters().aborts, 1) << "the read under way was aborted";
  ExpectGatewayLeftClean();
}

}  // namespace

// gtest is set up only after the namespace has been entered, so every thread and child process
// works inside it.
int main(int argc, char** argv) {
  // First, before any thread: the namespace is the calling thread's, and
  // the programs the tests start inherit it.
  g_privateNetwork = testing_support::EnterPrivateNetwork(g_privateNetworkWhy);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
