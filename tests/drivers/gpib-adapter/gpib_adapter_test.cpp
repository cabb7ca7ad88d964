// The adapter libgpib-32.so over the stand-ins for linux-gpib and NI-488.2:
// every call's status in the program's three variables, the stand-in of
// linux-gpib failing as the real library does, the choice of the backend,
// and whole transfers of the real command line through it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gpib/failure_advice.h"
#include "gpib/gpib_status.h"
#include "tests/drivers/gpib-adapter/adapter_harness.h"
#include "tests/drivers/gpib-adapter/machine_tree.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/simulator.h"

namespace {

using adapter_testing::CleanEnvironment;
using adapter_testing::FailedOpenReport;
using adapter_testing::LoadedAdapter;
using adapter_testing::MachineTree;
using adapter_testing::Status;
using testing_support::ReadFileBytes;
using testing_support::ReadTextLines;
using testing_support::ScratchDir;
using testing_support::SimulatorSettings;
using testing_support::WriteFileBytes;

using gpib::kEabo;
using gpib::kEarg;
using gpib::kEdvr;
// The expected status words are built from the gpib bit constants, so these tests follow those
// constants' values. kErrTmoCmpl is what a timed-out read returns.
constexpr std::int32_t kCmpl = gpib::kIbstaCmpl;
constexpr std::int32_t kCmplEnd = gpib::kIbstaCmpl | gpib::kIbstaEnd;
constexpr std::int32_t kErr = gpib::kIbstaErr;
constexpr std::int32_t kErrTmoCmpl = gpib::kIbstaErr | gpib::kIbstaTmo | gpib::kIbstaCmpl;

// These directories come from the build. The library paths below join them with ':', and the
// loader searches them in that order.
const std::string kAdapter = ADAPTER_DIR;
const std::string kTestRootAdapter = TEST_ROOT_ADAPTER_DIR;
const std::string kLinuxGpib = LINUX_GPIB_DIR;
const std::string kNi = NI_DIR;

constexpr char kInvalidDescriptorLines[] = "libgpib: invalid descriptor\nlibgpib: invalid descriptor\n";

struct BackendCase {
  const char* forced;   // GPIB_ADAPTER_BACKEND, nullptr for none
  const char* logName;  // how the stand-in that should answer signs its log
  // How the library answers a descriptor it never returned, on stderr too.
  std::int32_t unknownDescriptorError;
  const char* unknownDescriptorLines;
};

// Each instance is named by the forced backend, or "(not set)".
void PrintTo(const BackendCase& c, std::ostream* out) { *out << (c.forced ? c.forced : "(not set)"); }

class AdapterCalls : public ::testing::TestWithParam<BackendCase> {
 protected:
  // environment is declared first, so it clears the variables before the body sets any, and, being
  // destroyed last, clears them after the test. The body's setenv calls run before each test
  // creates its LoadedAdapter.
  AdapterCalls() : sim(logs / "bus.log") {
    if (GetParam().forced != nullptr) setenv("GPIB_ADAPTER_BACKEND", GetParam().forced, 1);
    // A machine where linux-gpib finds its board.
    machine.WriteConfiguration();
    machine.MakeBoardFile();
    setenv("GPIB_ADAPTER_TEST_ROOT", machine.Root().c_str(), 1);
  }

  // The log lines, checked to come from the expected stand-in and returned
  // without its name.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    const std::string prefix = std::string(GetParam().logName) + ' ';
    for (const auto& line : ReadTextLines(sim.LogPath())) {
      EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
      // Everything after the first space is kept, so "linux-gpib ibclr 1" becomes "ibclr 1".
      calls.push_back(line.substr(line.find(' ') + 1));
    }
    return calls;
  }

  CleanEnvironment environment;
  ScratchDir logs;
  SimulatorSettings sim;
  MachineTree machine;
};

TEST_P(AdapterCalls, EveryCallLeavesItsOwnStatusInTheProgramsVariables) {
  sim.Set("GPIBSIM_FAIL_READ", "1");  // a read time-out
  sim.Set("GPIBSIM_SHORT_READS", "2:3");
  LoadedAdapter adapter;
  ASSERT_TRUE(adapter.Complete()) << dlerror();
  // The bare name must resolve to the adapter, not to the simulator, or the test would not
  // exercise the adapter.
  ASSERT_FALSE(adapter.IsTheSimulator());

  // A single buffer serves every read. Its first byte is checked once all the steps have run.
  unsigned char buffer[8] = {};
  char poll = 0;
  struct Step {
    const char* what;
    std::function<std::int32_t()> call;
    std::int32_t result;
    Status status;
  };
  // An unknown descriptor gives kEarg under linux-gpib and kEdvr under NI-488.2.
  const std::int32_t unknown = GetParam().unknownDescriptorError;
  // Order matters. Descriptors 1 and 2 are the values the two ibdev steps return, in this order,
  // and later steps use them. The read outcomes (time-out, 3 bytes, 7 bytes) follow the simulator
  // settings made above.
  const Step steps[] = {
      {"open 14", [&] { return adapter.ibdev(0, 14, 0, 11, 1, 0); }, 1, {kCmpl, 0, 0}},
      {"clear", [&] { return adapter.ibclr(1); }, kCmpl, {kCmpl, 0, 0}},
      {"read time-out", [&] { return adapter.ibrd(1, buffer, 7); }, kErrTmoCmpl, {kErrTmoCmpl, kEabo, 0}},
      {"short read", [&] { return adapter.ibrd(1, buffer, 7); }, kCmplEnd, {kCmplEnd, 0, 3}},
      {"full read", [&] { return adapter.ibrd(1, buffer, 7); }, kCmplEnd, {kCmplEnd, 0, 7}},
      {"open 15", [&] { return adapter.ibdev(0, 15, 0, 13, 1, 0); }, 2, {kCmpl, 0, 0}},
      {"write", [&] { return adapter.ibwrt(2, "N0", 2); }, kCmpl, {kCmpl, 0, 2}},
      {"serial poll", [&] { return adapter.ibrsp(2, &poll); }, kCmpl, {kCmpl, 0, 1}},
      {"trigger", [&] { return adapter.ibtrg(2); }, kCmpl, {kCmpl, 0, 0}},
      {"wait", [&] { return adapter.ibwait(2, 0x4100); }, 0x0900, {0x0900, 0, 0}},
      {"header byte", [&] { return adapter.ibrd(1, buffer, 1); }, kCmplEnd, {kCmplEnd, 0, 1}},
      {"silent address", [&] { return adapter.ibrd(2, buffer, 1); }, kErrTmoCmpl, {kErrTmoCmpl, kEabo, 0}},
      {"unknown descriptor", [&] { return adapter.ibclr(9); }, kErr, {kErr, unknown, 0}},
      {"negative count", [&] { return adapter.ibrd(1, buffer, -1); }, kErr, {kErr, kEarg, 0}},
      {"negative count written", [&] { return adapter.ibwrt(2, "N0", -2); }, kErr, {kErr, kEarg, 0}},
      // The -1 of a failed ibdev, which the failure report takes offline.
      {"negative descriptor offline", [&] { return adapter.ibonl(-1, 0); }, kErr, {kErr, kEdvr, 0}},
      {"negative descriptor read", [&] { return adapter.ibrd(-1, buffer, 7); }, kErr, {kErr, kEdvr, 0}},
      {"offline", [&] { return adapter.ibonl(1, 0); }, kCmpl, {kCmpl, 0, 0}},
  };
  // stderr is captured over all the steps and compared once, after the loop.
  testing::internal::CaptureStderr();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(step.call(), step.result);
    // The variables are read right after each call, so a step passes only if its status is its own
    // and not one left by an earlier call.
    EXPECT_EQ(adapter.Current(), step.status);
  }
  // Only the library's answer to the descriptor it never returned.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), GetParam().unknownDescriptorLines);
  EXPECT_EQ(poll, 0x40);
  EXPECT_EQ(buffer[0], '1') << "the first header byte";

  // Arguments and counts reach the driver unchanged; negative counts and
  // negative descriptors never.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ibdev 0 14 0 11 1 0", "ibclr 1", "ibrd 1 7", "ibrd 1 7",
                                               "ibrd 1 7", "ibdev 0 15 0 13 1 0", "ibwrt 2 4E30 2", "ibrsp 2",
                                               "ibtrg 2", "ibwait 2 16640", "ibrd 1 1", "ibrd 2 1", "ibclr 9",
                                               "ibonl 1 0"}));
}

// Advice must stay nullopt after a success, after a read time-out, and after a negative descriptor
// the adapter refused.
TEST_P(AdapterCalls, AFailureTheStatusExplainsGetsNoLineOfTheAdapters) {
  sim.Set("GPIBSIM_FAIL_READ", "1");
  LoadedAdapter adapter;
  ASSERT_TRUE(adapter.Complete()) << dlerror();
  ASSERT_EQ(adapter.ibdev(0, 14, 0, 11, 1, 0), 1);
  EXPECT_EQ(adapter.Advice(), std::nullopt) << "no failure";
  unsigned char buffer[8];
  adapter.ibrd(1, buffer, 7);
  EXPECT_EQ(adapter.Current(), (Status{kErrTmoCmpl, kEabo, 0}));
  EXPECT_EQ(adapter.Advice(), std::nullopt) << "a time-out: the program's own line says it";
  adapter.ibonl(-1, 0);
  EXPECT_EQ(adapter.Advice(), std::nullopt) << "a descriptor the adapter refused itself";
}

INSTANTIATE_TEST_SUITE_P(Backends, AdapterCalls,
                         ::testing::Values(BackendCase{nullptr, "linux-gpib", kEarg, kInvalidDescriptorLines},
                                           BackendCase{"linux-gpib", "linux-gpib", kEarg, kInvalidDescriptorLines},
                                           BackendCase{"ni", "ni4882", kEdvr, ""}));

// The stand-in of linux-gpib fails as the real library does, and the
// adapter reads what it really leaves: the calling thread's values, which
// are all there is after a failure on the configuration.
struct LibraryFailure {
  const char* what;
  // When prepare returns false, the test is skipped.
  std::function<bool(MachineTree&)> prepare;  // false: this machine cannot make it
  Status status;
  bool globalsSet;  // whether the library's process-wide globals were set too
  std::string lines;
};

void PrintTo(const LibraryFailure& c, std::ostream* out) { *out << c.what; }

class LinuxGpibFailure : public ::testing::TestWithParam<LibraryFailure> {
 protected:
  CleanEnvironment environment;
  MachineTree machine;
};

TEST_P(LinuxGpibFailure, LeavesItsStatusInTheCallingThreadAndItsOwnLinesOnStderr) {
  const LibraryFailure& c = GetParam();
  // The skip happens before any variable is set and before the adapter is loaded.
  if (!c.prepare(machine))
    GTEST_SKIP() << "needs root, and a kernel without linux-gpib, to make a device node no driver serves";
  setenv("GPIB_ADAPTER_TEST_ROOT", machine.Root().c_str(), 1);
  setenv("GPIB_ADAPTER_BACKEND", "linux-gpib", 1);
  // This adapter is loaded by full path from the build's test-root directory, not by bare name.
  LoadedAdapter adapter(kTestRootAdapter + "/libgpib-32.so");
  ASSERT_TRUE(adapter.Complete()) << dlerror();

  testing::internal::CaptureStderr();
  // Each failure makes ibdev return -1, and the expected stderr is the library's own lines.
  EXPECT_EQ(adapter.ibdev(0, 14, 0, 11, 1, 0), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), c.lines);
  EXPECT_EQ(adapter.Current(), c.status);

  // The library the adapter loaded, found without loading it again.
  void* library = dlopen("libgpib.so.0", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  // The library's ibcntl is a long and is narrowed to int32 to build a Status.
  const auto global = [&](const char* name) { return *static_cast<const volatile int*>(dlsym(library, name)); };
  const Status globals{global("ibsta"), global("iberr"),
                       static_cast<std::int32_t>(*static_cast<const volatile long*>(dlsym(library, "ibcntl")))};
  const Status untouched{0, 0, 0};
  // When the failure is on the configuration, the globals stay all zero while the calling thread
  // still sees ERR and EDVR. The other failures set both to the same values.
  EXPECT_EQ(globals, c.globalsSet ? c.status : untouched);
  dlclose(library);
}

const std::string kBoardOpenFailed = "libgpib: ibBoardOpen failed to open device file /dev/gpib0\n";
constexpr char kStatusQueryFailed[] = "libgpib: error in is_cic()!\n";

INSTANTIATE_TEST_SUITE_P(
    Machines, LinuxGpibFailure,
    ::testing::Values(LibraryFailure{"no configuration file",
                                     [](MachineTree&) { return true; },
                                     {kErr, kEdvr, ENOENT},
                                     false,
                                     "failed to open configuration file\n"},
                      LibraryFailure{"a configuration the parser refuses",
                                     [](MachineTree& m) {
                                       m.WriteConfiguration("/etc/gpib.conf",
                                                            "interface {\n  name = \"gpib0\"\n  minor = 0\n}\n");
                                       m.MakeBoardFile();
                                       return true;
                                     },
                                     {kErr, kEdvr, 0},
                                     false,
                                     "syntax error\ninput error on line 2 of /etc/gpib.conf\n"
                                     "libgpib: failed to parse configuration file\n"},
                      LibraryFailure{"no /dev/gpib0",
                                     [](MachineTree& m) {
                                       m.WriteConfiguration();
                                       return true;
                                     },
                                     {kErr, kEdvr, EBADF},
                                     true,
                                     kBoardOpenFailed + "libgpib: No such file or directory\n" + kStatusQueryFailed},
                      LibraryFailure{"no board 0 in the configuration",
                                     [](MachineTree& m) {
                                       m.WriteConfiguration("/etc/gpib.conf", "interface {\n  minor = 1\n}\n");
                                       m.MakeBoardFile();
                                       return true;
                                     },
                                     {kErr, kEdvr, EBADF},
                                     true,
                                     std::string("libgpib: ibBoardOpen failed to open device file \n") +
                                         "libgpib: No such file or directory\n" + kStatusQueryFailed},
                      LibraryFailure{"no driver behind /dev/gpib0",
                                     [](MachineTree& m) {
                                       m.WriteConfiguration();
                                       // MakeDeviceNodeWithoutDriver returns false on a machine
                                       // that cannot make such a node, and the case is then
                                       // skipped.
                                       return m.MakeDeviceNodeWithoutDriver();
                                     },
                                     {kErr, kEdvr, EBADF},
                                     true,
                                     kBoardOpenFailed + "libgpib: No such device or address\n" + kStatusQueryFailed},
                      LibraryFailure{"a board gpib_config has not set up",
                                     [](MachineTree& m) {
                                       m.WriteConfiguration();
                                       m.MakeBoardFile();
                                       // This variable is among the names CleanEnvironment clears,
                                       // so it does not outlive the case.
                                       setenv("GPIBSTANDIN_BOARD_OFFLINE", "1", 1);
                                       return true;
                                     },
                                     {kErr, kEdvr, EINVAL},
                                     true,
                                     std::string("libgpib: IBOPENDEV ioctl failed\n") + kStatusQueryFailed}));

// The real command line through the adapter, run with only the drivers
// that a machine would have on its library path.
class ThroughTheProgram : public ::testing::Test {
 protected:
  // Every run through the program starts with a configured board, so only the library path and the
  // forced backend differ between cases.
  ThroughTheProgram() {
    machine.WriteConfiguration();
    machine.MakeBoardFile();
  }

  testing_support::ProcessResult RunCli(const std::vector<std::string>& arguments, const std::string& libraryPath,
                                        const std::string& log, const char* forced = nullptr) {
    // Each run gets its own GPIBSIM_LOG. A null `forced` becomes nullopt for GPIB_ADAPTER_BACKEND.
    return adapter_testing::RunCommandLine(
        CLI_PATH, arguments, libraryPath,
        {{"GPIBSIM_LOG", log},
         {"GPIB_ADAPTER_TEST_ROOT", machine.Root()},
         {"GPIB_ADAPTER_BACKEND", forced != nullptr ? std::optional<std::string>(forced) : std::nullopt}});
  }

  CleanEnvironment environment;
  ScratchDir dir;
  // Only this object's settings are used, in BusFault. The runs log to the paths RunCli passes,
  // and no test reads unused.log.
  SimulatorSettings sim{dir / "unused.log"};
  MachineTree machine;
};

struct TransferCase {
  const char* what;
  std::string libraryPath;
  const char* forced;
  const char* logName;
};

void PrintTo(const TransferCase& c, std::ostream* out) { *out << c.what; }

class WholeTransfer : public ThroughTheProgram, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(WholeTransfer, WritesTheSameFileAsTheSimulatorWithTheSameCalls) {
  const TransferCase& c = GetParam();
  // Each option set is run twice: once straight to the simulator and once through the adapter.
  for (const auto& options : std::vector<std::vector<std::string>>{{"-s", ";"}, {"--raw", "-2"}}) {
    std::vector<std::string> simulated = options, adapted = options;
    simulated.push_back(dir / "simulated.txt");
    adapted.push_back(dir / "adapted.txt");
    // The reference run puts only SIM_DIR on the library path. Its export and exit code are the
    // baseline.
    const auto reference = RunCli(simulated, SIM_DIR, dir / "sim.log");
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    // adapter.log is removed first, so its lines come from this run alone and not from the
    // previous option set's.
    std::remove((dir / "adapter.log").c_str());
    const auto result = RunCli(adapted, c.libraryPath, dir / "adapter.log", c.forced);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string expected = ReadFileBytes(dir / "simulated.txt");
    // A reference export over 20480 bytes keeps the comparison from passing on two empty or
    // truncated files.
    ASSERT_GT(expected.size(), 4096u * 5);
    // EXPECT_TRUE on == is used so that a mismatch does not print both large files.
    EXPECT_TRUE(ReadFileBytes(dir / "adapted.txt") == expected) << "the exports differ";

    std::vector<std::string> calls;
    for (const auto& line : ReadTextLines(dir / "adapter.log")) {
      ASSERT_EQ(line.rfind(std::string(c.logName) + ' ', 0), 0u) << line;
      calls.push_back(line.substr(line.find(' ') + 1));
    }
    EXPECT_EQ(calls, testing_support::ExpectedTransferCalls());
  }
}

// In the third case NI-488.2 comes first on the path, yet linux-gpib answers. Only the forced case
// makes NI-488.2 answer while linux-gpib is also present.
INSTANTIATE_TEST_SUITE_P(
    Backends, WholeTransfer,
    ::testing::Values(TransferCase{"linux-gpib alone", kAdapter + ':' + kLinuxGpib, nullptr, "linux-gpib"},
                      TransferCase{"NI-488.2 alone", kAdapter + ':' + kNi, nullptr, "ni4882"},
                      TransferCase{"both, linux-gpib first", kAdapter + ':' + kNi + ':' + kLinuxGpib, nullptr,
                                   "linux-gpib"},
                      TransferCase{"both, NI-488.2 forced", kAdapter + ':' + kLinuxGpib + ':' + kNi, "ni",
                                   "ni4882"}));

constexpr char kNoDriverAdvice[] =
    "No GPIB driver is installed: install linux-gpib (libgpib.so.0) or NI-488.2 for Linux (libni4882.so), or set "
    "GPIB_PROLOGIX to the port of a Prologix-compatible adapter, then try again.\n";

// What the loader says of a library it cannot find.
std::string NotFound(const std::string& library) {
  return library + ": cannot open shared object file: No such file or directory";
}

struct ChoiceCase {
  const char* what;
  std::string libraryPath;
  const char* forced;
  std::string adapterLine;  // the adapter's line before the four lines
  std::string advice;       // the line after them
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.what; }

class NoUsableDriver : public ThroughTheProgram, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(NoUsableDriver, TheAdapterNamesTheLoadersReasonsAndTheAdviceWhatToDo) {
  const ChoiceCase& c = GetParam();
  WriteFileBytes(dir / "wave.txt", "an earlier export\r\n");
  const auto result = RunCli({"-r", dir / "wave.txt"}, c.libraryPath, dir / "adapter.log", c.forced);
  EXPECT_EQ(result.exitCode, 1);
  // The layout is the adapter's line prefixed with its library name, then the four-line report
  // with ibcntl set to ELIBACC, then the advice.
  EXPECT_EQ(result.err, "libgpib-32.so: " + c.adapterLine + "\n" + FailedOpenReport(ELIBACC) + c.advice);
  adapter_testing::ExpectTheWindowsKnow(c.advice);
  // An empty log shows that the adapter stopped before calling any driver. The earlier export must
  // be left untouched.
  EXPECT_TRUE(ReadTextLines(dir / "adapter.log").empty()) << "no driver was called";
  EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), "an earlier export\r\n");
}

// When a forced backend cannot load while the other is installed, the advice says to unset the
// variable. When nothing is installed, it gives the general advice. A forced Prologix with no port
// gets port advice.
INSTANTIATE_TEST_SUITE_P(
    Machines, NoUsableDriver,
    ::testing::Values(
        ChoiceCase{"no driver at all", kAdapter, nullptr,
                   "no GPIB driver can be loaded: " + NotFound("libgpib.so.0") + "; " + NotFound("libni4882.so"),
                   kNoDriverAdvice},
        ChoiceCase{"NI-488.2 forced, linux-gpib installed", kAdapter + ':' + kLinuxGpib, "ni",
                   "GPIB_ADAPTER_BACKEND=ni allows only NI-488.2 for Linux (libni4882.so), which cannot be loaded: " +
                       NotFound("libni4882.so"),
                   "GPIB_ADAPTER_BACKEND=ni allows only NI-488.2 for Linux (libni4882.so), which cannot be loaded, "
                   "while linux-gpib (libgpib.so.0) is installed: unset GPIB_ADAPTER_BACKEND (or set it to "
                   "linux-gpib), then try again.\n"},
        ChoiceCase{"linux-gpib forced, NI-488.2 installed", kAdapter + ':' + kNi, "linux-gpib",
                   "GPIB_ADAPTER_BACKEND=linux-gpib allows only linux-gpib (libgpib.so.0), which cannot be loaded: " +
                       NotFound("libgpib.so.0"),
                   "GPIB_ADAPTER_BACKEND=linux-gpib allows only linux-gpib (libgpib.so.0), which cannot be loaded, "
                   "while NI-488.2 for Linux (libni4882.so) is installed: unset GPIB_ADAPTER_BACKEND (or set it to "
                   "ni), then try again.\n"},
        ChoiceCase{"linux-gpib forced, nothing installed", kAdapter, "linux-gpib",
                   "GPIB_ADAPTER_BACKEND=linux-gpib allows only linux-gpib (libgpib.so.0), which cannot be loaded: " +
                       NotFound("libgpib.so.0"),
                   kNoDriverAdvice},
        ChoiceCase{"Prologix forced, linux-gpib installed, no port", kAdapter + ':' + kLinuxGpib, "prologix",
                   "GPIB_ADAPTER_BACKEND=prologix allows only a Prologix-compatible controller, and none is named "
                   "or plugged in",
                   "Set GPIB_PROLOGIX to the adapter's port (/dev/ttyUSB0, or HOST:1234 for a GPIB-ETHERNET), or "
                   "plug it in, then try again.\n"}));

// An unrecognised value is reported on one stderr line and the adapter falls back to trying each
// driver. With only NI-488.2 on the path, that driver answers and the run succeeds.
TEST_F(ThroughTheProgram, AnUnknownChoiceIsSaidAndEachDriverIsTried) {
  const auto result = RunCli({"-r", dir / "wave.txt"}, kAdapter + ':' + kNi, dir / "adapter.log", "nii");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err,
            "libgpib-32.so: GPIB_ADAPTER_BACKEND='nii' names none of linux-gpib, ni or prologix; trying each\n");
  const auto calls = ReadTextLines(dir / "adapter.log");
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "ni4882 ibdev 0 14 0 11 1 0");
}

struct BusFaultCase {
  const char* what;
  std::string libraryPath;
  std::vector<std::pair<std::string, std::string>> simulator;
  std::string report;  // the four lines
  std::string advice;
};

void PrintTo(const BusFaultCase& c, std::ostream* out) { *out << c.what; }

class BusFault : public ThroughTheProgram, public ::testing::WithParamInterface<BusFaultCase> {};

TEST_P(BusFault, FourLinesThenOnePlainLine) {
  const BusFaultCase& c = GetParam();
  // The simulator settings are applied before the run, one by one.
  for (const auto& [name, value] : c.simulator) sim.Set(name, value);
  const auto result = RunCli({"-r", dir / "wave.txt"}, c.libraryPath, dir / "adapter.log");
  EXPECT_EQ(result.exitCode, 1);
  // The advice constants carry no newline, and the program adds one after them.
  EXPECT_EQ(result.err, c.report + c.advice + "\n");
  adapter_testing::ExpectTheWindowsKnow(c.advice);
  // No wave.txt existed before the run, and none may be left after a failed transfer.
  EXPECT_FALSE(std::filesystem::exists(dir / "wave.txt"));
}

const std::string kReadTimeOut =
    "2-ibrd error  ibsta = $C100  iberr = 6\nibsta ===>   ERR  TMO  CMPL\niberr ===>   EABO\nibcntl = 0\n";
const std::string kNoBoard =
    "1-ibdev error  ibsta = $8000  iberr = 7\nibsta ===>   ERR\niberr ===>   ENEB\nibcntl = 0\n";

// Setting the data handle to -1 with an ibdev iberr of 7 makes the open fail with ENEB, as the
// kNoBoard report shows. The linux-gpib no-board case uses the test-root adapter, and its advice
// is the program's own line.
INSTANTIATE_TEST_SUITE_P(
    Backends, BusFault,
    ::testing::Values(BusFaultCase{"linux-gpib, the first read times out",
                                   kAdapter + ':' + kLinuxGpib,
                                   {{"GPIBSIM_FAIL_READ", "1"}},
                                   kReadTimeOut,
                                   gpib::kAdviceNoListener},
                      BusFaultCase{"NI-488.2, the first read times out",
                                   kAdapter + ':' + kNi,
                                   {{"GPIBSIM_FAIL_READ", "1"}},
                                   kReadTimeOut,
                                   gpib::kAdviceNoListener},
                      // The machine shows nothing wrong: the program's own line.
                      BusFaultCase{"linux-gpib, no board 0",
                                   kTestRootAdapter + ':' + kLinuxGpib,
                                   {{"GPIBSIM_DATA_HANDLE", "-1"}, {"GPIBSIM_IBDEV_IBERR", "7"}},
                                   kNoBoard,
                                   gpib::kAdviceNoBoard},
                      // NI-488.2 has no device file to look at: its own tools.
                      BusFaultCase{
                          "NI-488.2, no board 0",
                          kAdapter + ':' + kNi,
                          {{"GPIBSIM_DATA_HANDLE", "-1"}, {"GPIBSIM_IBDEV_IBERR", "7"}},
                          kNoBoard,
                          "NI-488.2 for Linux cannot use GPIB board 0: see whether NI's own tools find the card "
                          "(gpibexplorer should list it as GPIB0; nipcibrd lists NI's PCI cards) and whether NI's "
                          "kernel drivers are installed for the running kernel, then try again."}));

}  // namespace
