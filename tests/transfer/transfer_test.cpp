// Whole transfers against the simulated instrument: what goes over the bus,
// what reaches the file, and how each failure ends.
#ifndef _WIN32
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string_view>
#include <utility>

#include "gpib/failure_advice.h"
#include "gpib/gpib_binding.h"
#include "gpib/program_end.h"
#include "tests/support/feedback_recorder.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/simulator.h"
#include "transfer/interruption.h"
#include "transfer/run_transfer.h"
#include "transfer/transfer_error.h"

namespace {

using testing_support::ExpectedTransferCalls;
using testing_support::FeedbackRecorder;
using testing_support::ReadFileBytes;
using testing_support::ScratchDir;
using testing_support::SimulatorSettings;
using testing_support::SplitCrLfLines;
using testing_support::WriteFileBytes;
using transfer::RunTransfer;
using transfer::TransferOptions;

// 4096 records with the bytes an instrument may really send: signs and
// digits, blanks, NUL, 0xFF and other high bytes; each ends in CR LF.
std::string OddRecords() {
  std::string records;
  for (int k = 1; k <= 4096; ++k) {
    char text[8];
    std::snprintf(text, sizeof text, "%+05d", (k * 37) % 20000 - 10000 + (k % 3 == 0 ? 1 : 0));
    std::string sample(text, 5);
    if (k % 97 == 0) sample = std::string("\0\x01 \xFF\x80", 5);
    if (k % 89 == 0) sample = "  12 ";
    records += sample + "\r\n";
  }
  return records;
}

// A header with a NUL, a high byte and the instrument's blank exponent
// signs at positions 18 and 25; as a simulator setting, then as bytes.
const char kOddHeaderSetting[] = "1\\x00" "5+0012-0003" "2.0E 03" "1.0E 06";
const std::string kOddHeader = std::string("1\0" "5+0012-0003" "2.0E 03" "1.0E 06", 27);

class Transfer : public ::testing::Test {
 protected:
  Transfer() : sim(logs / "sim.log") {}

  TransferOptions RawOptions(bool twoChannels, const std::string& separator) {
    TransferOptions options;
    options.OutputPath = dir / "wave.txt";
    options.RawData = true;
    options.TwoChannels = twoChannels;
    options.FieldSeparator = separator;
    return options;
  }

  void ServeOddRecords() {
    WriteFileBytes(logs / "records.bin", OddRecords());
    sim.Set("GPIBSIM_RECORDS", logs / "records.bin");
    sim.Set("GPIBSIM_HEADER", kOddHeaderSetting);
  }

  ScratchDir dir;   // where the export goes: nothing else may appear here
  ScratchDir logs;  // the simulator's files
  SimulatorSettings sim;
  FeedbackRecorder feedback;
};

TEST_F(Transfer, TalksToTheInstrumentInTheDocumentedOrderAndReleasesIt) {
  RunTransfer(RawOptions(false, " "), feedback);
  EXPECT_EQ(sim.Calls(), ExpectedTransferCalls());
  EXPECT_EQ(feedback.events, (std::vector<std::string>{"repaint", "busy cursor", "show progress", "hide progress",
                                                       "normal cursor"}));
  EXPECT_EQ(feedback.positionCalls, 4096);
  EXPECT_TRUE(feedback.positionsInOrder);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"wave.txt"});
}

struct RawCase {
  bool twoChannels;
  std::string separator;
};

void PrintTo(const RawCase& c, std::ostream* out) {
  *out << (c.twoChannels ? "two channels" : "one channel") << ", separator " << ::testing::PrintToString(c.separator);
}

class RawExport : public Transfer, public ::testing::WithParamInterface<RawCase> {};

// The expected file, built from the records independently of the program.
std::string ExpectedRawFile(const RawCase& c) {
  const char* labels[] = {"V-norm_bit", "H-norm_bit", "Memory_Fraction", "V-zero", "H-zero", "V-norm", "H-norm"};
  const int starts[] = {0, 1, 2, 3, 8, 13, 20, 27};
  std::string file;
  for (int k = 0; k < 7; ++k)
    file += labels[k] + c.separator + kOddHeader.substr(starts[k], starts[k + 1] - starts[k]) + "\r\n";
  const std::string records = OddRecords();
  auto entry = [&](int i) { return records.substr(static_cast<std::size_t>(i - 1) * 7, 5); };
  if (c.twoChannels) {
    for (int i = 1; i <= 2048; ++i) file += entry(2 * i - 1) + c.separator + entry(2 * i) + "\r\n";
  } else {
    for (int i = 1; i <= 4096; ++i) file += entry(i) + "\r\n";
  }
  return file;
}

TEST_P(RawExport, WritesHeaderAndSampleBytesUnchanged) {
  const RawCase& c = GetParam();
  ServeOddRecords();
  RunTransfer(RawOptions(c.twoChannels, c.separator), feedback);

  const std::string bytes = ReadFileBytes(dir / "wave.txt");
  const auto lines = SplitCrLfLines(bytes);
  ASSERT_EQ(lines.size(), c.twoChannels ? 2055u : 4103u);
  const std::size_t headerLengths[] = {11, 11, 16, 11, 11, 13, 13};
  for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(lines[k].size(), headerLengths[k] + c.separator.size()) << k;
  EXPECT_EQ(lines[7].size(), c.twoChannels ? 10 + c.separator.size() : 5);
  EXPECT_EQ(bytes, ExpectedRawFile(c));
}

INSTANTIATE_TEST_SUITE_P(ChannelsAndSeparators, RawExport,
                         ::testing::Values(RawCase{false, " "}, RawCase{false, ","}, RawCase{false, "\t"},
                                           RawCase{false, ""}, RawCase{false, " -|- "}, RawCase{true, " "},
                                           RawCase{true, ","}, RawCase{true, "\t"}, RawCase{true, ""},
                                           RawCase{true, " -|- "}));

TEST_F(Transfer, AFullCountWithoutTheErrBitIsAGoodReadWhateverTheOtherBits) {
  ServeOddRecords();
  sim.Set("GPIBSIM_FAIL_READ", "5");
  sim.Set("GPIBSIM_FAIL_IBSTA", "0x7FFF");  // every bit but ERR
  sim.Set("GPIBSIM_FAIL_IBCNT", "7");
  RunTransfer(RawOptions(false, " "), feedback);
  const auto lines = SplitCrLfLines(ReadFileBytes(dir / "wave.txt"));
  ASSERT_EQ(lines.size(), 4103u);
  EXPECT_EQ(lines[7 + 4], lines[7 + 3]) << "the driver said it delivered the bytes; the buffer is taken as it is";
}

// The program really ends in these cases, so they run in a forked child
// that shares this fixture's folders.
class TransferEndsProgram : public Transfer {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "fast");
    WriteFileBytes(dir / "wave.txt", "the previous export\r\n");
  }
  void ExpectTargetUntouched() {
    EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), "the previous export\r\n");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"wave.txt"}) << "no temporary file may remain";
  }
  std::vector<std::string> LogTail(std::size_t count) {
    const auto log = sim.Calls();
    return std::vector<std::string>(log.end() - static_cast<long>(std::min(count, log.size())), log.end());
  }
};

TEST_F(TransferEndsProgram, ReadErrorAtTheFirstSample) {
  sim.Set("GPIBSIM_FAIL_READ", "1");
  sim.Set("GPIBSIM_FAIL_IBSTA", "0xC100");
  sim.Set("GPIBSIM_FAIL_IBERR", "6");
  sim.Set("GPIBSIM_FAIL_IBCNT", "-2");
  EXPECT_EXIT(RunTransfer(RawOptions(false, " "), feedback), ::testing::ExitedWithCode(1),
              "^2-ibrd error  ibsta = \\$C100  iberr = 6\n"
              "ibsta ===>   ERR  TMO  CMPL\n"
              "iberr ===>   EABO\n"
              "ibcntl = -2\n"
              // then the plain-words line that an abort on a read calls for
              "No instrument answers at GPIB address 14: .*\n$");
  ExpectTargetUntouched();
  EXPECT_EQ(sim.Calls(), (std::vector<std::string>{"ibdev 0 14 0 11 1 0", "ibclr 1", "ibrd 1 7", "ibonl 1 0"}));
}

TEST_F(TransferEndsProgram, ReadErrorAtTheLastSample) {
  sim.Set("GPIBSIM_FAIL_READ", "4096");
  sim.Set("GPIBSIM_FAIL_IBSTA", "0x18000");
  sim.Set("GPIBSIM_FAIL_IBERR", "14");
  EXPECT_EXIT(RunTransfer(RawOptions(true, ","), feedback), ::testing::ExitedWithCode(1),
              "^2-ibrd error  ibsta = \\$18000  iberr = 14\n"
              "ibsta ===>   ERR\n"
              "iberr ===>   EBUS\n"
              "ibcntl = 0\n$");
  ExpectTargetUntouched();
  const auto calls = sim.Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ibrd 1 7"), 4096);
  EXPECT_EQ(LogTail(2), (std::vector<std::string>{"ibrd 1 7", "ibonl 1 0"}));
}

TEST_F(TransferEndsProgram, DataAddressThatCannotBeOpened) {
  sim.Set("GPIBSIM_DATA_HANDLE", "-3");
  EXPECT_EXIT(RunTransfer(RawOptions(false, " "), feedback), ::testing::ExitedWithCode(1),
              "^1-ibdev error  ibsta = \\$8000  iberr = 0\n"
              "ibsta ===>   ERR\n"
              "iberr ===>   EDVR\n"
              "ibcntl = 0\n$");
  ExpectTargetUntouched();
  EXPECT_EQ(sim.Calls(), (std::vector<std::string>{"ibdev 0 14 0 11 1 0", "ibonl -3 0"}));
}

// A read that fell short of the bytes the program keeps: the sample's five
// bytes, the header's one. Either ends the program as a bus failure, ERR bit
// or not; a longer read without ERR is a good one.
struct ReadCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> settings;
  std::vector<std::string> calls;  // up to the end of the program; empty: the transfer completes
  std::string report;              // the boxes, then the plain words if any
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ReadCheck : public TransferEndsProgram, public ::testing::WithParamInterface<ReadCase> {};

std::string EscapedForRegex(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

TEST_P(ReadCheck, ShortOrFailedReadEndsTheProgramLikeAnyBusFailure) {
  const ReadCase& c = GetParam();
  ServeOddRecords();
  for (const auto& [name, value] : c.settings) sim.Set(name, value);
  if (c.calls.empty()) {
    RunTransfer(RawOptions(false, " "), feedback);
    EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), ExpectedRawFile(RawCase{false, " "}));
    EXPECT_EQ(sim.Calls(), ExpectedTransferCalls());
    return;
  }
  EXPECT_EXIT(RunTransfer(RawOptions(false, " "), feedback), ::testing::ExitedWithCode(1),
              "^" + EscapedForRegex(c.report) + "$");
  ExpectTargetUntouched();
  EXPECT_EQ(sim.Calls(), c.calls);
}

// The calls of a transfer up to its failing read, which is followed only by
// taking address 14 offline.
std::vector<std::string> FailingSampleRead(int k) {
  std::vector<std::string> calls = {"ibdev 0 14 0 11 1 0", "ibclr 1"};
  calls.insert(calls.end(), static_cast<std::size_t>(k), "ibrd 1 7");
  calls.push_back("ibonl 1 0");
  return calls;
}
std::vector<std::string> FailingHeaderRead(int k) {
  std::vector<std::string> calls = FailingSampleRead(4096);
  calls.pop_back();
  calls.insert(calls.end(), {"ibdev 0 15 0 13 1 0", "ibclr 2", "ibwrt 2 4E30 2"});
  calls.insert(calls.end(), static_cast<std::size_t>(k), "ibrd 1 1");
  calls.push_back("ibonl 1 0");
  return calls;
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ReadCheck,
    ::testing::Values(
        ReadCase{"SampleCount0",
                 {{"GPIBSIM_SHORT_READS", "1:0"}},
                 FailingSampleRead(1),
                 "2-ibrd error  ibsta = $2100  iberr = 0\n"
                 "ibsta ===>   END  CMPL\n"
                 "iberr ===>   EDVR\n"
                 "ibcntl = 0\n"},
        // The count alone is wrong, and says nothing of the system: no
        // plain-words line made from it.
        ReadCase{"SampleCount2",
                 {{"GPIBSIM_SHORT_READS", "300:2"}},
                 FailingSampleRead(300),
                 "2-ibrd error  ibsta = $2100  iberr = 0\n"
                 "ibsta ===>   END  CMPL\n"
                 "iberr ===>   EDVR\n"
                 "ibcntl = 2\n"},
        ReadCase{"SampleCount4",
                 {{"GPIBSIM_SHORT_READS", "4096:4"}},
                 FailingSampleRead(4096),
                 "2-ibrd error  ibsta = $2100  iberr = 0\n"
                 "ibsta ===>   END  CMPL\n"
                 "iberr ===>   EDVR\n"
                 "ibcntl = 4\n"},
        ReadCase{"SampleCount5", {{"GPIBSIM_SHORT_READS", "1:5,300:5,4096:5"}}, {}, ""},
        ReadCase{"SampleCount6", {{"GPIBSIM_SHORT_READS", "300:6"}}, {}, ""},
        ReadCase{"SampleCount7", {{"GPIBSIM_SHORT_READS", "300:7"}}, {}, ""},
        ReadCase{"HeaderErrWithItsByte",
                 {{"GPIBSIM_FAIL_HEADER_READ", "1"}, {"GPIBSIM_FAIL_IBCNT", "1"}},
                 FailingHeaderRead(1),
                 "3-ibrd error  ibsta = $C100  iberr = 6\n"
                 "ibsta ===>   ERR  TMO  CMPL\n"
                 "iberr ===>   EABO\n"
                 "ibcntl = 1\n" +
                     std::string(gpib::kAdviceNoListener) + "\n"},
        ReadCase{"HeaderCount0",
                 {{"GPIBSIM_FAIL_HEADER_READ", "27"}, {"GPIBSIM_FAIL_IBSTA", "0x2100"}, {"GPIBSIM_FAIL_IBERR", "0"}},
                 FailingHeaderRead(27),
                 "3-ibrd error  ibsta = $2100  iberr = 0\n"
                 "ibsta ===>   END  CMPL\n"
                 "iberr ===>   EDVR\n"
                 "ibcntl = 0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct UnwritableCase {
  const char* name;
  std::string (*target)(const ScratchDir&);
  const char* message;
};

void PrintTo(const UnwritableCase& c, std::ostream* out) { *out << c.name; }

class UnwritableTarget : public Transfer, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableTarget, FailsBeforeTheDriverIsTouched) {
  std::filesystem::create_directory(dir / "folder");
  WriteFileBytes(dir / "plain", "x");
  TransferOptions options = RawOptions(false, " ");
  options.OutputPath = GetParam().target(dir);
  try {
    RunTransfer(options, feedback);
    FAIL() << "the transfer went on";
  } catch (const transfer::FileError& error) {
    EXPECT_STREQ(error.what(), GetParam().message);
  }
  EXPECT_TRUE(sim.Calls().empty());
  EXPECT_TRUE(feedback.events.empty());
  EXPECT_EQ(feedback.positionCalls, 0);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"folder", "plain"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableTarget,
    ::testing::Values(
        UnwritableCase{"Directory", [](const ScratchDir& d) { return d / "folder"; }, "Accès au fichier refusé"},
        UnwritableCase{"MissingFolder", [](const ScratchDir& d) { return d / "absent/wave.txt"; },
                       "Nom de fichier incorrect"},
        UnwritableCase{"FileAsFolder", [](const ScratchDir& d) { return d / "plain/wave.txt"; },
                       "Nom de fichier incorrect"},
        // Windows reports a name past its limit with a number of its own.
        UnwritableCase{"NameTooLong", [](const ScratchDir& d) { return d / std::string(300, 'n'); },
#ifdef _WIN32
                       "Erreur E/S 206"},
#else
                       "Nom de fichier incorrect"},
#endif
        UnwritableCase{"Empty", [](const ScratchDir&) { return std::string(); }, "Nom de fichier incorrect"}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// Owners, permission bits, links, file size limits and the loader's own
// reference count are POSIX matters; Windows has none of them in this form.

// Files may grow only so far in this test, so writing the export fails
// half-way, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int);
};

TEST_F(Transfer, WriteFailureKeepsTheOldFileAndStillReleasesTheInstrument) {
  WriteFileBytes(dir / "wave.txt", "the previous export\r\n");
  TransferOptions options = RawOptions(true, std::string(64, '-'));  // about 160 kB of export
  try {
    FileSizeLimit limit(100 * 1024);
    RunTransfer(options, feedback);
    FAIL() << "the transfer went on";
  } catch (const transfer::FileError& error) {
    EXPECT_STREQ(error.what(), "Erreur E/S 27");  // EFBIG: this system's own number
  }
  EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), "the previous export\r\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"wave.txt"});
  EXPECT_FALSE(feedback.progressShown);
  EXPECT_FALSE(feedback.cursorBusy);
  EXPECT_EQ(sim.Calls(), ExpectedTransferCalls());
}

TEST_F(Transfer, ReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask) {
  WriteFileBytes(dir / "wave.txt", "old");
  chmod((dir / "wave.txt").c_str(), 0640);
  RunTransfer(RawOptions(false, " "), feedback);
  struct stat info {};
  ASSERT_EQ(stat((dir / "wave.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(info.st_size, 4096 * 7 + (12 + 12 + 17 + 12 + 12 + 14 + 14) + 7 * 2);

  const mode_t saved = umask(027);
  TransferOptions fresh = RawOptions(false, " ");
  fresh.OutputPath = dir / "new.txt";
  RunTransfer(fresh, feedback);
  umask(saved);
  ASSERT_EQ(stat((dir / "new.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(Transfer, LinkedTargetIsWrittenThroughAndStaysALink) {
  WriteFileBytes(dir / "real.txt", "old");
  std::filesystem::create_symlink(dir / "real.txt", dir / "wave.txt");
  RunTransfer(RawOptions(false, " "), feedback);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "wave.txt"));
  EXPECT_EQ(SplitCrLfLines(ReadFileBytes(dir / "real.txt")).size(), 4103u);
}

#endif  // !_WIN32

TEST_F(Transfer, TwoRunsInARowEachTalkToTheInstrumentAfresh) {
  sim.Set("GPIBSIM_CHANNELS", "2");
  RunTransfer(RawOptions(true, ","), feedback);
  const std::string first = ReadFileBytes(dir / "wave.txt");
  const std::size_t firstCalls = sim.Calls().size();
  RunTransfer(RawOptions(true, ","), feedback);
  auto calls = sim.Calls();
  EXPECT_EQ(firstCalls, ExpectedTransferCalls().size());
  calls.erase(calls.begin(), calls.begin() + static_cast<long>(firstCalls));
  EXPECT_EQ(calls, ExpectedTransferCalls());
  EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), first);
  EXPECT_EQ(feedback.positionCalls, 2 * 4096);
}

// Asks the transfer to stop while it shows sample read `at`, as a signal
// handler would.
class InterruptingFeedback final : public transfer::TransferFeedback {
 public:
  explicit InterruptingFeedback(int at) : at_(at) {}
  void RepaintNow() override { events.push_back("repaint"); }
  void ShowProgress(bool shown) override { events.push_back(shown ? "show progress" : "hide progress"); }
  void SetProgressPosition(int position) override {
    if (position == at_) transfer::RequestInterruption(SIGTERM);
  }
  void SetBusyCursor(bool busy) override { events.push_back(busy ? "busy cursor" : "normal cursor"); }
  std::vector<std::string> events;

 private:
  int at_;
};

struct InterruptedCase {
  int at;  // the sample read during which the stop request comes
  // That read fails too, as with a driver that gives up a read under way
  // when the program is asked to stop: the stop is still what ends the run.
  bool readFails;
};

void PrintTo(const InterruptedCase& c, std::ostream* out) {
  *out << "read " << c.at << (c.readFails ? " failed" : "");
}

class InterruptedTransfer : public Transfer, public ::testing::WithParamInterface<InterruptedCase> {
 protected:
  ~InterruptedTransfer() override { transfer::ClearInterruption(); }
};

TEST_P(InterruptedTransfer, StopsAfterTheReadThenReleasesWhatItOpenedAndKeepsTheTarget) {
  const int at = GetParam().at;
  if (GetParam().readFails) sim.Set("GPIBSIM_FAIL_READ", std::to_string(at));
  WriteFileBytes(dir / "wave.txt", "the previous export\r\n");
  InterruptingFeedback stopping(at);
  try {
    RunTransfer(RawOptions(false, " "), stopping);
    FAIL() << "the transfer went on";
  } catch (const transfer::TransferInterrupted& stopped) {
    EXPECT_STREQ(stopped.what(), "Transfert interrompu");
    EXPECT_EQ(stopped.Signal(), SIGTERM);
  }
  std::vector<std::string> expected = {"ibdev 0 14 0 11 1 0", "ibclr 1"};
  expected.insert(expected.end(), static_cast<std::size_t>(at), "ibrd 1 7");
  expected.insert(expected.end(), {"ibclr 1", "ibonl 1 0"});
  EXPECT_EQ(sim.Calls(), expected) << "only the data address was opened, so only it is released";
  EXPECT_EQ(stopping.events, (std::vector<std::string>{"repaint", "busy cursor", "show progress", "hide progress",
                                                       "normal cursor"}));
  EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), "the previous export\r\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"wave.txt"});
}

INSTANTIATE_TEST_SUITE_P(AtRead, InterruptedTransfer,
                         ::testing::Values(InterruptedCase{1, false}, InterruptedCase{2000, false},
                                           InterruptedCase{4096, false}, InterruptedCase{1, true},
                                           InterruptedCase{4096, true}),
                         [](const auto& info) {
                           return "Read" + std::to_string(info.param.at) + (info.param.readFails ? "Failed" : "");
                         });

TEST_F(Transfer, AskedToStopBeforeItStartsItTouchesNothing) {
  transfer::RequestInterruption(SIGINT);
  transfer::RequestInterruption(SIGTERM);  // the first request is the one kept
  TransferOptions options = RawOptions(false, " ");
  try {
    RunTransfer(options, feedback);
    FAIL() << "the transfer went on";
  } catch (const transfer::TransferInterrupted& stopped) {
    EXPECT_EQ(stopped.Signal(), SIGINT);
  }
  transfer::ClearInterruption();
  EXPECT_TRUE(sim.Log().empty()) << "the driver was loaded";
  EXPECT_TRUE(feedback.events.empty());
  EXPECT_TRUE(dir.Entries().empty()) << "the new file made by the check stays behind";
}

#ifndef _WIN32
// Runs in a child started afresh, where nothing has loaded the driver yet;
// the child checks its own log and says by its exit code.
TEST_F(Transfer, TwoRunsLoadTheDriverTwiceAndTheCloseUnloadsItOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto twoRunsThenClose = [&] {
    RunTransfer(RawOptions(false, " "), feedback);
    RunTransfer(RawOptions(false, " "), feedback);
    gpib::UnloadGpibDriver();
    // Still loaded once: the program undid one of its two loads.
    void* stillThere = dlopen("libgpib-32.so", RTLD_NOW | RTLD_NOLOAD);
    if (stillThere == nullptr) {
      std::fputs("unloaded more often than loaded\n", stderr);
      std::exit(2);
    }
    dlclose(stillThere);
    FILE* marker = std::fopen(sim.LogPath().c_str(), "a");
    std::fputs("-- the program's own unload is done --\n", marker);
    std::fclose(marker);
    dlclose(stillThere);  // the load left over: now the library goes
    const auto lines = sim.Log();
    const bool right = lines.size() > 3 && lines.front() == "load" &&
                       std::count(lines.begin(), lines.end(), "ibdev 0 14 0 11 1 0") == 2 &&
                       lines[lines.size() - 2] == "-- the program's own unload is done --" && lines.back() == "unload";
    for (const auto& line : lines) {
      if (line.rfind("ibrd", 0) != 0) std::fprintf(stderr, "%s\n", line.c_str());
    }
    std::exit(right ? 0 : 3);
  };
  EXPECT_EXIT(twoRunsThenClose(), ::testing::ExitedWithCode(0), "");
}
#endif  // !_WIN32

}  // namespace
