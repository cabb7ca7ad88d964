// The adapter libgpib-32.so over the stand-ins for linux-gpib and NI-488.2:
// every call's status in the program's three variables, the choice of the
// backend, whole transfers of the real command line through it, and what
// the operator reads when the card cannot be used.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gpib/failure_advice.h"
#include "gpib/gpib_entry_types.h"
#include "gpib/gpib_status.h"
#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/simulator.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::ReadTextLines;
using testing_support::RunProcess;
using testing_support::ScratchDir;
using testing_support::SimulatorSettings;

using gpib::kEabo;
using gpib::kEarg;
using gpib::kEdvr;
constexpr std::int32_t kCmpl = gpib::kIbstaCmpl;
constexpr std::int32_t kCmplEnd = gpib::kIbstaCmpl | gpib::kIbstaEnd;
constexpr std::int32_t kErr = gpib::kIbstaErr;
constexpr std::int32_t kErrTmoCmpl = gpib::kIbstaErr | gpib::kIbstaTmo | gpib::kIbstaCmpl;

struct Status {
  std::int32_t ibsta, iberr, ibcnt;
  bool operator==(const Status&) const = default;
};

void PrintTo(const Status& s, std::ostream* out) {
  *out << "{ibsta 0x" << std::hex << s.ibsta << std::dec << ", iberr " << s.iberr << ", ibcnt " << s.ibcnt << "}";
}

// Settings of the stand-ins and the adapter that a test may change; all of
// them cleared before and after each test.
class CleanEnvironment {
 public:
  CleanEnvironment() { Clear(); }
  ~CleanEnvironment() { Clear(); }

 private:
  static void Clear() {
    unsetenv("GPIB_ADAPTER_BACKEND");
    unsetenv("GPIBSTANDIN_DEVICE_ERRNO");
  }
};

// The adapter as the program loads it: by bare name, from LD_LIBRARY_PATH.
class LoadedAdapter {
 public:
  LoadedAdapter() : handle_(dlopen("libgpib-32.so", RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) return;
    ibsta_ = static_cast<const std::int32_t*>(dlsym(handle_, "user_ibsta"));
    iberr_ = static_cast<const std::int32_t*>(dlsym(handle_, "user_iberr"));
    ibcnt_ = static_cast<const std::int32_t*>(dlsym(handle_, "user_ibcnt"));
    ibdev = reinterpret_cast<gpib::IbdevEntry>(dlsym(handle_, "ibdev"));
    ibclr = reinterpret_cast<gpib::IbclrEntry>(dlsym(handle_, "ibclr"));
    ibonl = reinterpret_cast<gpib::IbonlEntry>(dlsym(handle_, "ibonl"));
    ibrd = reinterpret_cast<gpib::IbrdEntry>(dlsym(handle_, "ibrd"));
    ibwrt = reinterpret_cast<gpib::IbwrtEntry>(dlsym(handle_, "ibwrt"));
    ibrsp = reinterpret_cast<gpib::IbrspEntry>(dlsym(handle_, "ibrsp"));
    ibtrg = reinterpret_cast<gpib::IbtrgEntry>(dlsym(handle_, "ibtrg"));
    ibwait = reinterpret_cast<gpib::IbwaitEntry>(dlsym(handle_, "ibwait"));
  }
  ~LoadedAdapter() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  LoadedAdapter(const LoadedAdapter&) = delete;
  LoadedAdapter& operator=(const LoadedAdapter&) = delete;

  bool Complete() const {
    return handle_ != nullptr && ibsta_ && iberr_ && ibcnt_ && ibdev && ibclr && ibonl && ibrd && ibwrt &&
           ibrsp && ibtrg && ibwait;
  }
  bool IsTheSimulator() const { return dlsym(handle_, "gpibsim_call_count") != nullptr; }
  Status Current() const { return {*ibsta_, *iberr_, *ibcnt_}; }

  gpib::IbdevEntry ibdev = nullptr;
  gpib::IbclrEntry ibclr = nullptr;
  gpib::IbonlEntry ibonl = nullptr;
  gpib::IbrdEntry ibrd = nullptr;
  gpib::IbwrtEntry ibwrt = nullptr;
  gpib::IbrspEntry ibrsp = nullptr;
  gpib::IbtrgEntry ibtrg = nullptr;
  gpib::IbwaitEntry ibwait = nullptr;

 private:
  void* handle_;
  const std::int32_t* ibsta_ = nullptr;
  const std::int32_t* iberr_ = nullptr;
  const std::int32_t* ibcnt_ = nullptr;
};

struct BackendCase {
  const char* forced;   // GPIB_ADAPTER_BACKEND, nullptr for none
  const char* logName;  // how the stand-in that should answer signs its log
};

void PrintTo(const BackendCase& c, std::ostream* out) { *out << (c.forced ? c.forced : "(not set)"); }

class AdapterCalls : public ::testing::TestWithParam<BackendCase> {
 protected:
  AdapterCalls() : sim(logs / "bus.log") {
    if (GetParam().forced != nullptr) setenv("GPIB_ADAPTER_BACKEND", GetParam().forced, 1);
  }

  // The log lines, checked to come from the expected stand-in and returned
  // without its name.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    const std::string prefix = std::string(GetParam().logName) + ' ';
    for (const auto& line : ReadTextLines(sim.LogPath())) {
      EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
      calls.push_back(line.substr(line.find(' ') + 1));
    }
    return calls;
  }

  CleanEnvironment environment;
  ScratchDir logs;
  SimulatorSettings sim;
};

TEST_P(AdapterCalls, EveryCallLeavesItsOwnStatusInTheProgramsVariables) {
  sim.Set("GPIBSIM_FAIL_READ", "1");  // a read time-out
  sim.Set("GPIBSIM_SHORT_READS", "2:3");
  LoadedAdapter adapter;
  ASSERT_TRUE(adapter.Complete()) << dlerror();
  ASSERT_FALSE(adapter.IsTheSimulator());

  unsigned char buffer[8] = {};
  char poll = 0;
  struct Step {
    const char* what;
    std::function<std::int32_t()> call;
    std::int32_t result;
    Status status;
  };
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
      {"unknown handle", [&] { return adapter.ibclr(9); }, kErr, {kErr, kEdvr, 0}},
      {"negative count", [&] { return adapter.ibrd(1, buffer, -1); }, kErr, {kErr, kEarg, 0}},
      {"negative count written", [&] { return adapter.ibwrt(2, "N0", -2); }, kErr, {kErr, kEarg, 0}},
      {"offline", [&] { return adapter.ibonl(1, 0); }, kCmpl, {kCmpl, 0, 0}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(step.call(), step.result);
    EXPECT_EQ(adapter.Current(), step.status);
  }
  EXPECT_EQ(poll, 0x40);
  EXPECT_EQ(buffer[0], '1') << "the first header byte";

  // Arguments and counts reach the driver unchanged; negative counts never.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ibdev 0 14 0 11 1 0", "ibclr 1", "ibrd 1 7", "ibrd 1 7",
                                               "ibrd 1 7", "ibdev 0 15 0 13 1 0", "ibwrt 2 4E30 2", "ibrsp 2",
                                               "ibtrg 2", "ibwait 2 16640", "ibrd 1 1", "ibrd 2 1", "ibclr 9",
                                               "ibonl 1 0"}));
}

TEST_P(AdapterCalls, FailedOpenCarriesTheSystemErrorInTheCount) {
  setenv("GPIBSTANDIN_DEVICE_ERRNO", "13", 1);
  LoadedAdapter adapter;
  ASSERT_TRUE(adapter.Complete()) << dlerror();
  EXPECT_EQ(adapter.ibdev(0, 14, 0, 11, 1, 0), -1);
  EXPECT_EQ(adapter.Current(), (Status{kErr, kEdvr, 13}));
  EXPECT_EQ(Calls(), std::vector<std::string>{"ibdev 0 14 0 11 1 0"});
}

INSTANTIATE_TEST_SUITE_P(Backends, AdapterCalls,
                         ::testing::Values(BackendCase{nullptr, "linux-gpib"},
                                           BackendCase{"linux-gpib", "linux-gpib"},
                                           BackendCase{"ni", "ni4882"}));

// The real command line through the adapter, run with only the drivers
// that a machine would have on its library path.
class ThroughTheProgram : public ::testing::Test {
 protected:
  testing_support::ProcessResult RunCli(const std::vector<std::string>& arguments, const std::string& libraryPath,
                                        const std::string& log, const char* forced = nullptr,
                                        const char* deviceErrno = nullptr) {
    std::vector<std::string> argv = {CLI_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto optional = [](const char* value) {
      return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    return RunProcess(argv, {{"LD_LIBRARY_PATH", libraryPath},
                             {"LC_ALL", "C"},
                             {"GPIBSIM_LOG", log},
                             {"GPIB_ADAPTER_BACKEND", optional(forced)},
                             {"GPIBSTANDIN_DEVICE_ERRNO", optional(deviceErrno)}});
  }

  CleanEnvironment environment;
  ScratchDir dir;
  SimulatorSettings sim{dir / "unused.log"};
};

const std::string kAdapter = ADAPTER_DIR;
const std::string kLinuxGpib = LINUX_GPIB_DIR;
const std::string kNi = NI_DIR;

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
  for (const auto& options : std::vector<std::vector<std::string>>{{"-s", ";"}, {"--raw", "-2"}}) {
    std::vector<std::string> simulated = options, adapted = options;
    simulated.push_back(dir / "simulated.txt");
    adapted.push_back(dir / "adapted.txt");
    const auto reference = RunCli(simulated, SIM_DIR, dir / "sim.log");
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    std::remove((dir / "adapter.log").c_str());
    const auto result = RunCli(adapted, c.libraryPath, dir / "adapter.log", c.forced);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string expected = ReadFileBytes(dir / "simulated.txt");
    ASSERT_GT(expected.size(), 4096u * 5);
    EXPECT_TRUE(ReadFileBytes(dir / "adapted.txt") == expected) << "the exports differ";

    std::vector<std::string> calls;
    for (const auto& line : ReadTextLines(dir / "adapter.log")) {
      ASSERT_EQ(line.rfind(std::string(c.logName) + ' ', 0), 0u) << line;
      calls.push_back(line.substr(line.find(' ') + 1));
    }
    EXPECT_EQ(calls, testing_support::ExpectedTransferCalls());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Backends, WholeTransfer,
    ::testing::Values(TransferCase{"linux-gpib alone", kAdapter + ':' + kLinuxGpib, nullptr, "linux-gpib"},
                      TransferCase{"NI-488.2 alone", kAdapter + ':' + kNi, nullptr, "ni4882"},
                      TransferCase{"both, linux-gpib first", kAdapter + ':' + kNi + ':' + kLinuxGpib, nullptr,
                                   "linux-gpib"},
                      TransferCase{"both, NI-488.2 forced", kAdapter + ':' + kLinuxGpib + ':' + kNi, "ni",
                                   "ni4882"}));

TEST_F(ThroughTheProgram, WithoutAnyDriverTheOpenFailsAndTheOperatorLearnsWhatToInstall) {
  const auto result = RunCli({"-r", dir / "wave.txt"}, kAdapter, dir / "adapter.log");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            "libgpib-32.so: no GPIB driver found: install linux-gpib (libgpib.so.0, Debian package libgpib0) "
            "or NI-488.2 for Linux (libni4882.so, from ni.com)\n"
            "1-ibdev error  ibsta = $8000  iberr = 0\n"
            "ibsta ===>   ERR\n"
            "iberr ===>   EDVR\n"
            "ibcntl = 79\n" +
                std::string(gpib::kAdviceNoDriver) + "\n");
  EXPECT_TRUE(ReadTextLines(dir / "adapter.log").empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "wave.txt")) << "no export file";
}

TEST_F(ThroughTheProgram, AForcedDriverThatIsMissingIsNotReplacedByTheOther) {
  const auto result = RunCli({"-r", dir / "wave.txt"}, kAdapter + ':' + kNi, dir / "adapter.log", "linux-gpib");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err.rfind("libgpib-32.so: GPIB_ADAPTER_BACKEND=linux-gpib, but libgpib.so.0 cannot be used (", 0),
            0u)
      << result.err;
  EXPECT_NE(result.err.find("ibcntl = 79\n"), std::string::npos) << result.err;
  EXPECT_TRUE(ReadTextLines(dir / "adapter.log").empty()) << "NI-488.2 was not called";
}

TEST_F(ThroughTheProgram, AnUnknownChoiceIsSaidAndBothDriversAreTried) {
  const auto result = RunCli({"-r", dir / "wave.txt"}, kAdapter + ':' + kNi, dir / "adapter.log", "nii");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "libgpib-32.so: GPIB_ADAPTER_BACKEND='nii' is neither linux-gpib, ni nor prologix; trying each\n");
  const auto calls = ReadTextLines(dir / "adapter.log");
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "ni4882 ibdev 0 14 0 11 1 0");
}

struct FaultCase {
  const char* what;
  const char* deviceErrno;
  std::vector<std::pair<std::string, std::string>> simulator;
  std::string report;  // the four boxes
  const char* advice;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.what; }

class RealFaults : public ThroughTheProgram, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(RealFaults, FourBoxesThenOnePlainLine) {
  const FaultCase& c = GetParam();
  for (const auto& [name, value] : c.simulator) sim.Set(name, value);
  // The status comes through the per-thread functions where linux-gpib has
  // them, and through its globals where it does not.
  for (const std::string& driver : {kLinuxGpib, std::string(LINUX_GPIB_GLOBALS_DIR)}) {
    SCOPED_TRACE(driver);
    const auto result =
        RunCli({"-r", dir / "wave.txt"}, kAdapter + ':' + driver, dir / "adapter.log", nullptr, c.deviceErrno);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, c.report + c.advice + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RealFaults,
    ::testing::Values(
        FaultCase{"no device file",
                  "2",
                  {},
                  "1-ibdev error  ibsta = $8000  iberr = 0\nibsta ===>   ERR\niberr ===>   EDVR\nibcntl = 2\n",
                  gpib::kAdviceNoDeviceFile},
        FaultCase{"not in the group gpib",
                  "13",
                  {},
                  "1-ibdev error  ibsta = $8000  iberr = 0\nibsta ===>   ERR\niberr ===>   EDVR\nibcntl = 13\n",
                  gpib::kAdviceNoPermission},
        FaultCase{"no board 0",
                  nullptr,
                  {{"GPIBSIM_DATA_HANDLE", "-1"}, {"GPIBSIM_IBDEV_IBERR", "7"}},
                  "1-ibdev error  ibsta = $8000  iberr = 7\nibsta ===>   ERR\niberr ===>   ENEB\nibcntl = 0\n",
                  gpib::kAdviceNoBoard},
        FaultCase{"first read times out",
                  nullptr,
                  {{"GPIBSIM_FAIL_READ", "1"}},
                  "2-ibrd error  ibsta = $C100  iberr = 6\nibsta ===>   ERR  TMO  CMPL\niberr ===>   EABO\n"
                  "ibcntl = 0\n",
                  gpib::kAdviceNoListener}));

}  // namespace
