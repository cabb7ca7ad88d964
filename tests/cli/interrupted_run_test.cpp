// The real executable stopped half-way: by Ctrl+C, a kill, a closed
// terminal, or a reader of its output that went away. The instrument must be
// released, the target kept and nothing left behind.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/simulator.h"

namespace {

using namespace std::chrono_literals;
using testing_support::ProcessResult;
using testing_support::ProcessSetup;
using testing_support::ReadFileBytes;
using testing_support::RunProcess;
using testing_support::ScratchDir;
using testing_support::SimulatorSettings;
using testing_support::WriteFileBytes;

// The fixture writes a known earlier export to wave.txt before each test, so a stopped run can be
// checked to leave it byte for byte. The simulator logs into its own scratch directory, so its log
// never appears among dir's entries. sim must stay declared after logs, because its initializer
// uses logs.
class StoppedRun : public ::testing::Test {
 protected:
  StoppedRun() : sim(logs / "sim.log") { WriteFileBytes(dir / "wave.txt", "the previous export\r\n"); }

  // The child finds the simulator library through LD_LIBRARY_PATH and runs in the C locale, so the
  // expected stderr texts do not depend on the machine's language.
  ProcessSetup Setup() const {
    ProcessSetup setup;
    setup.environment = {{"LD_LIBRARY_PATH", SIM_DIR}, {"LC_ALL", "C"}};
    return setup;
  }
  // The program is in the sample reads.
  bool Reading() const {
    // This is used as signalWhen, so the signal is sent only once at least one ibrd has reached
    // the simulator and been logged.
    const std::string log = ReadFileBytes(sim.LogPath());
    return log.find("ibrd") != std::string::npos;
  }
  void ExpectTargetKept() {
    EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), "the previous export\r\n");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"wave.txt"}) << "no temporary file may remain";
  }
  std::vector<std::string> LogTail(std::size_t count) const {
    const auto log = sim.Log();
    // std::min keeps the start iterator from passing begin() on a short log. For example, a count
    // of 4 on a two-line log gives both lines.
    return std::vector<std::string>(log.end() - static_cast<long>(std::min(count, log.size())), log.end());
  }

  ScratchDir dir;
  ScratchDir logs;
  SimulatorSettings sim;
};

// The parameter is the signal number sent to the program.
class InterruptedRun : public StoppedRun, public ::testing::WithParamInterface<int> {};

TEST_P(InterruptedRun, EndsByItselfAfterReleasingTheInstrument) {
  const int signalNumber = GetParam();
  // A 500 µs delay per simulated call slows the transfer enough for the signal to arrive while
  // reads are still under way.
  sim.Set("GPIBSIM_LATENCY_US", "500");
  ProcessSetup setup = Setup();
  setup.signal = signalNumber;
  setup.signalAfter = 1s;
  setup.signalWhen = [this] { return Reading(); };
  const ProcessResult result = RunProcess({CLI_PATH, "-r", dir / "wave.txt"}, setup);

  EXPECT_EQ(result.signal, 0) << "ended by the signal, not by itself";
  // The program catches the signal, releases the instrument and exits with 128 plus the signal
  // number. For example, SIGINT (2) gives 130 and SIGTERM (15) gives 143.
  EXPECT_EQ(result.exitCode, 128 + signalNumber);
  EXPECT_EQ(result.err, "Transfert interrompu.\n");
  ExpectTargetKept();
  const auto log = sim.Log();
  const auto reads = std::count(log.begin(), log.end(), "ibrd 1 7");
  EXPECT_GT(reads, 0);
  EXPECT_LT(reads, 4096) << "the signal came after the reads; the run was not stopped half-way";
  // After its last read, the program clears device 1, takes it offline and unloads the library, in
  // that order.
  EXPECT_EQ(LogTail(4), (std::vector<std::string>{"ibrd 1 7", "ibclr 1", "ibonl 1 0", "unload"}));
}

// Each instance is named by glibc's sigabbrev_np, for example INT, TERM or HUP.
INSTANTIATE_TEST_SUITE_P(Signals, InterruptedRun, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST_F(StoppedRun, SecondSignalDuringTheCleanUpEndsAtOnce) {
  // Slow enough that the second signal surely comes before the release is
  // over: each call takes a second.
  sim.Set("GPIBSIM_LATENCY_US", "1000000");
  ProcessSetup setup = Setup();
  setup.signal = SIGTERM;
  setup.signalWhen = [this] { return Reading(); };
  // The second signal is sent 300 ms after the first. Each simulated call takes a second, so the
  // release is still running. The process must then die of SIGTERM itself rather than exit with a
  // code, and the earlier export must still be there.
  setup.secondSignalAfter = 300ms;
  const ProcessResult result = RunProcess({CLI_PATH, "-r", dir / "wave.txt"}, setup);
  EXPECT_EQ(result.signal, SIGTERM) << "exit code " << result.exitCode;
  EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), "the previous export\r\n");
}

TEST_F(StoppedRun, ReaderOfStandardOutputGoneIsAWriteErrorAndTheInstrumentIsReleased) {
  ProcessSetup setup = Setup();
  // Standard output is a pipe whose reader has gone. "-" below sends the export there.
  setup.output = ProcessSetup::Output::kPipeReaderGone;
  const ProcessResult result = RunProcess({CLI_PATH, "-r", "-"}, setup);
  EXPECT_EQ(result.signal, 0) << "SIGPIPE ended it";
  EXPECT_EQ(result.exitCode, 1);
  // A write to that pipe must come back as a write error with EPIPE's number and text, not kill
  // the process with SIGPIPE. Both devices are still cleared and taken offline before the unload.
  EXPECT_EQ(result.err, "Erreur E/S 32.\nnicolet2081-cli: standard output: Broken pipe\n");
  EXPECT_EQ(LogTail(5), (std::vector<std::string>{"ibclr 1", "ibclr 2", "ibonl 1 0", "ibonl 2 0", "unload"}));
  ExpectTargetKept();
}

}  // namespace
