// The real command line through the adapter libgpib-32.so and a Prologix
// controller (emulated, in this process) on a pseudo-terminal or a loopback
// TCP port: the export byte for byte as through the simulated driver, and
// what the operator reads when the instrument falls silent or the port is
// not there, cannot be opened, is taken, or goes away.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#ifdef NICOLET_WINDOW_ADVICE
#include "app/advice_box.h"
#endif
#include "tests/drivers/prologix/emulator/emulator.h"
#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/simulator.h"

namespace {

using prologix_emulator::AfterOutput;
using prologix_emulator::Emulator;
using prologix_emulator::EmulatorOptions;
using prologix_emulator::EoiMode;
using prologix_emulator::Kind;
using testing_support::ProcessResult;
using testing_support::ReadFileBytes;
using testing_support::RunProcess;
using testing_support::ScratchDir;
using testing_support::SimulatorSettings;
using testing_support::WriteFileBytes;
using Port = EmulatorOptions::Port;
using Environment = std::map<std::string, std::optional<std::string>>;

constexpr char kSilentReport[] =
    "2-ibrd error  ibsta = $C100  iberr = 6\nibsta ===>   ERR  TMO  CMPL\niberr ===>   EABO\nibcntl = 0\n";

EmulatorOptions Options(EoiMode eoi, Port port, Kind kind = Kind::kPrologixUsb) {
  EmulatorOptions options;
  options.eoi = eoi;
  options.port = port;
  options.model.kind = kind;
  return options;
}

class ThroughAPrologixController : public ::testing::Test {
 protected:
  // The program with only the adapter on its library path, nothing of the
  // operator's own settings nor of this machine's (the adapter built to see
  // the machine's files under a test folder), and the port in GPIB_PROLOGIX
  // (none: unset).
  ProcessResult RunCli(std::vector<std::string> arguments, const std::optional<std::string>& port,
                       Environment extra = {}) {
    arguments.insert(arguments.begin(), CLI_PATH);
    Environment environment = {{"LD_LIBRARY_PATH", TEST_ROOT_ADAPTER_DIR},
                               {"LC_ALL", "C"},
                               {"GPIB_PROLOGIX", port},
                               {"GPIB_ADAPTER_BACKEND", std::nullopt},
                               {"XDG_CONFIG_HOME", dir / "config"},
                               {"GPIB_ADAPTER_TEST_ROOT", dir / "machine"}};
    for (const auto& [name, value] : extra) environment[name] = value;
    return RunProcess(arguments, environment);
  }

  // The same export through the simulated driver.
  std::string Reference(std::vector<std::string> arguments, const std::string& locale) {
    arguments.insert(arguments.begin(), CLI_PATH);
    arguments.push_back(dir / "reference.txt");
    const auto result = RunProcess(arguments, {{"LD_LIBRARY_PATH", SIM_DIR}, {"LC_ALL", locale}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return ReadFileBytes(dir / "reference.txt");
  }

  ScratchDir dir;
  SimulatorSettings sim{dir / "sim.log"};
};

struct TransferCase {
  const char* what;
  std::vector<std::string> options;
  const char* locale;
  Port port;
  EoiMode eoi;
  Kind kind;
  // The link and firmware beyond the kind's own, and GPIBSIM_SHORT_READS.
  void (*adapter)(EmulatorOptions&) = nullptr;
  const char* shortRecords = "";
};

// An AR488 on an Arduino at 115200 baud; a Prologix GPIB-USB behind its
// USB chip's default latency of 16 ms.
void At115200(EmulatorOptions& o) {
  o.model.byteTime = std::chrono::microseconds(87);
  o.model.bothWays = true;
}
void Latency16ms(EmulatorOptions& o) { o.model.usbLatency = std::chrono::milliseconds(16); }
// Boards that restart when their port is opened; the sketch starts 20 ms
// after the bootloader, an ESP32's 400 ms after its reset.
void OnAMega(EmulatorOptions& o) {
  At115200(o);
  o.model.boot = prologix_emulator::Boot::kStk500v2;
  o.model.greeting = false;
  o.model.restartTime = std::chrono::milliseconds(20);
}
void OnAnEsp32(EmulatorOptions& o) {
  At115200(o);
  o.model.boot = prologix_emulator::Boot::kEsp32Rom;
  o.model.greeting = false;
  o.model.restartTime = std::chrono::milliseconds(400);
}
void AnswersEndInCr(EmulatorOptions& o) { o.model.crOnlyReplies = true; }
void NamedAsAPrologix(EmulatorOptions& o) { o.model.versionText = "Prologix GPIB-USB Controller version 6.107"; }

void PrintTo(const TransferCase& c, std::ostream* out) { *out << c.what; }

class WholeTransfer : public ThroughAPrologixController, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(WholeTransfer, WritesTheSameFileAsTheSimulatedDriver) {
  const TransferCase& c = GetParam();
  // Norms with the locale's own decimal mark are read with it.
  sim.Set("GPIBSIM_HEADER",
          std::string(c.locale) == "fr_FR.UTF-8" ? "110+0000+00002,5E-031,0E-06" : "110+0000+00002.5E-031.0E-06");
  if (*c.shortRecords != '\0') sim.Set("GPIBSIM_SHORT_READS", c.shortRecords);
  const std::string expected = Reference(c.options, c.locale);
  EmulatorOptions options = Options(c.eoi, c.port, c.kind);
  // Without EOI a read ends only once the recorder falls silent.
  if (c.eoi == EoiMode::kNever) options.after = AfterOutput::kFallsSilent;
  if (c.adapter != nullptr) c.adapter(options);
  Emulator emulator(options);
  std::vector<std::string> arguments = c.options;
  arguments.push_back(dir / "wave.txt");
  const auto result = RunCli(arguments, emulator.Port(), {{"LC_ALL", c.locale}});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), expected);
  EXPECT_EQ(emulator.counters().eepromWrites, 0);
  EXPECT_EQ(emulator.counters().linesOutsideManual, 0);
  const auto log = emulator.BusLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "local 14"), 1) << "address 14 is released once";
  EXPECT_EQ(std::count(log.begin(), log.end(), "local 15"), 1) << "address 15 is released once";
}

INSTANTIATE_TEST_SUITE_P(OptionsLocalesAndControllers, WholeTransfer,
                         ::testing::Values(TransferCase{"raw, French, USB, EOI every record",
                                                        {"-r"},
                                                        "fr_FR.UTF-8",
                                                        Port::kPseudoTerminal,
                                                        EoiMode::kEveryRecord,
                                                        Kind::kPrologixUsb},
                                           TransferCase{"raw, English, Ethernet, EOI at the end",
                                                        {"-r"},
                                                        "en_US.UTF-8",
                                                        Port::kTcp,
                                                        EoiMode::kEndOfBlock,
                                                        Kind::kPrologixEthernet},
                                           TransferCase{"scaled, French, Ethernet, no EOI",
                                                        {},
                                                        "fr_FR.UTF-8",
                                                        Port::kTcp,
                                                        EoiMode::kNever,
                                                        Kind::kPrologixEthernet},
                                           TransferCase{"scaled, English, AR488, no EOI",
                                                        {},
                                                        "en_US.UTF-8",
                                                        Port::kPseudoTerminal,
                                                        EoiMode::kNever,
                                                        Kind::kAr488},
                                           TransferCase{"raw two channels, French, Ethernet, EOI every record",
                                                        {"-r", "-2", "-s", ";"},
                                                        "fr_FR.UTF-8",
                                                        Port::kTcp,
                                                        EoiMode::kEveryRecord,
                                                        Kind::kPrologixEthernet},
                                           TransferCase{"raw two channels, English, USB, no EOI",
                                                        {"-r2"},
                                                        "en_US.UTF-8",
                                                        Port::kPseudoTerminal,
                                                        EoiMode::kNever,
                                                        Kind::kPrologixUsb},
                                           TransferCase{"scaled two channels, French, USB, EOI at the end",
                                                        {"-2", "-s", "\t"},
                                                        "fr_FR.UTF-8",
                                                        Port::kPseudoTerminal,
                                                        EoiMode::kEndOfBlock,
                                                        Kind::kPrologixUsb},
                                           TransferCase{"scaled two channels, English, Ethernet, EOI every record",
                                                        {"--two-channels"},
                                                        "en_US.UTF-8",
                                                        Port::kTcp,
                                                        EoiMode::kEveryRecord,
                                                        Kind::kPrologixEthernet},
                                           TransferCase{"scaled, French, AR488 at 115200, EOI at the end",
                                                        {},
                                                        "fr_FR.UTF-8",
                                                        Port::kPseudoTerminal,
                                                        EoiMode::kEndOfBlock,
                                                        Kind::kAr488,
                                                        At115200},
                                           TransferCase{"raw, English, USB 16 ms, short records ended by EOI",
                                                        {"-r"},
                                                        "en_US.UTF-8",
                                                        Port::kPseudoTerminal,
                                                        EoiMode::kEndOfBlock,
                                                        Kind::kPrologixUsb,
                                                        Latency16ms,
                                                        "2:5,3000:6"},
                                           TransferCase{"raw, English, AR488 on a Mega, EOI every record",
                                                        {"-r"},
                                                        "en_US.UTF-8",
                                                        Port::kPseudoTerminal,
                                                        EoiMode::kEveryRecord,
                                                        Kind::kAr488,
                                                        OnAMega},
                                           TransferCase{"scaled, French, AR488 on an ESP32, EOI at the end",
                                                        {},
                                                        "fr_FR.UTF-8",
                                                        Port::kPseudoTerminal,
                                                        EoiMode::kEndOfBlock,
                                                        Kind::kAr488,
                                                        OnAnEsp32},
                                           TransferCase{"raw, French, clone answering with CR alone, EOI every record",
                                                        {"-r"},
                                                        "fr_FR.UTF-8",
                                                        Port::kPseudoTerminal,
                                                        EoiMode::kEveryRecord,
                                                        Kind::kPrologixUsb,
                                                        AnswersEndInCr},
                                           TransferCase{"raw, English, AR488 named as a Prologix, EOI every record",
                                                        {"-r"},
                                                        "en_US.UTF-8",
                                                        Port::kPseudoTerminal,
                                                        EoiMode::kEveryRecord,
                                                        Kind::kAr488,
                                                        NamedAsAPrologix}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

class Failures : public ThroughAPrologixController {
 protected:
  Failures() { WriteFileBytes(dir / "wave.txt", "previous"); }
  void ExpectTargetKept() { EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), "previous"); }
};

// The instrument stops at sample 7: a time-out as on a card, the four
// boxes, the advice about the instrument, exit 1, the old file kept; the
// data address is released.
TEST_F(Failures, AnInstrumentSilentFromAReadOnIsATimeOut) {
  sim.Set("GPIBSIM_FAIL_READ", "7");
  for (const EoiMode eoi : {EoiMode::kEveryRecord, EoiMode::kNever}) {
    Emulator emulator(Options(eoi, Port::kPseudoTerminal));
    const auto result = RunCli({"-r", dir / "wave.txt"}, emulator.Port());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.rfind(kSilentReport, 0), 0u) << result.err;
    EXPECT_NE(result.err.find("No instrument answers at GPIB address 14"), std::string::npos) << result.err;
    ExpectTargetKept();
    const auto log = emulator.BusLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "local 14"), 1);
  }
}

// The recorder off, or its cable out, behind an adapter that answers: the
// operator reads what the simulated driver's silent instrument gives,
// word for word, and nothing that blames the adapter, even when an
// earlier user left an AR488's longest time-out in its EEPROM.
TEST_F(Failures, TheRecorderOffIsTheInstrumentsFault) {
  sim.Set("GPIBSIM_FAIL_READ", "1");
  const std::string reference = [&] {
    const auto result = RunProcess({CLI_PATH, "-r", dir / "reference.txt"}, Environment{{"LD_LIBRARY_PATH", SIM_DIR}, {"LC_ALL", "C"}});
    EXPECT_EQ(result.exitCode, 1);
    return result.err;
  }();
  sim.Set("GPIBSIM_FAIL_READ", "");
  for (const Kind kind : {Kind::kAr488, Kind::kPrologixUsb}) {
    SCOPED_TRACE(kind == Kind::kAr488 ? "AR488" : "Prologix");
    EmulatorOptions options = Options(EoiMode::kEveryRecord, Port::kPseudoTerminal, kind);
    options.model.recorderOff = true;
    options.model.saved.readTimeoutMs = kind == Kind::kAr488 ? 32000 : 3000;
    Emulator emulator(options);
    const auto result = RunCli({"-r", dir / "wave.txt"}, emulator.Port());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, reference);
    ExpectTargetKept();
  }
}

// A port that is not there, one that goes away during the samples, and a
// TCP address nobody listens on: the adapter's line names the port, then
// the four boxes of a driver failure, exit 1, the old file kept.
TEST_F(Failures, APortThatIsMissingOrGoesAwayIsADriverFailure) {
  struct Case {
    const char* what;
    std::string port;
    std::string line;
    const char* report;
  };
  EmulatorOptions vanishing = Options(EoiMode::kEveryRecord, Port::kPseudoTerminal);
  vanishing.dropAfterBytes = 7 * 100;
  Emulator gone(vanishing);
  EmulatorOptions lost = Options(EoiMode::kNever, Port::kTcp);
  lost.dropAfterBytes = 7 * 1000;
  Emulator cut(lost);
  const char* openFailed = "1-ibdev error  ibsta = $8000  iberr = 0\nibsta ===>   ERR\niberr ===>   EDVR\nibcntl = 0\n";
  const char* readFailed = "2-ibrd error  ibsta = $8000  iberr = 0\nibsta ===>   ERR\niberr ===>   EDVR\nibcntl = 0\n";
  const Case cases[] = {
      {"no such port", "/dev/ttyUSB-none", "libgpib-32.so: /dev/ttyUSB-none does not exist: plug in", openFailed},
      {"not a tty", "/dev/null", "libgpib-32.so: /dev/null is not a serial port", openFailed},
      {"unplugged during the samples", gone.Port(), "libgpib-32.so: " + gone.Port() + " went away", readFailed},
      {"connection lost", cut.Port(), "libgpib-32.so: the connection to " + cut.Port() + " was lost", readFailed},
      {"nobody listens", "127.0.0.1:1", "libgpib-32.so: 127.0.0.1:1 refuses the connection", openFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = RunCli({"-r", dir / "wave.txt"}, c.port);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.rfind(c.line, 0), 0u) << result.err;
    const auto told = result.err.substr(0, result.err.find('\n'));
    const auto lines = result.err.substr(told.size() + 1);
    // The window's operator sees no stderr: the same line comes back as the
    // advice after the boxes, and nothing about a GPIB card.
    const std::string advice = told.substr(std::string("libgpib-32.so: ").size());
    EXPECT_EQ(lines, c.report + advice + "\n")
        << "one line from the adapter, the four boxes, the adapter's line as the advice";
#ifdef NICOLET_WINDOW_ADVICE
    EXPECT_NE(app::AdviceBoxText(advice), advice) << "the windows would show this line in English";
#endif
    ExpectTargetKept();
  }
}

// A port another program holds, and one this user may not open.
TEST_F(Failures, APortThatCannotBeOpenedSaysWhatToDo) {
  Emulator emulator(Options(EoiMode::kEveryRecord, Port::kPseudoTerminal));
  {
    const int held = open(emulator.Port().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const auto result = RunCli({"-r", dir / "wave.txt"}, emulator.Port());
    close(held);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.rfind("libgpib-32.so: " + emulator.Port() + " is in use by another program", 0), 0u)
        << result.err;
    ExpectTargetKept();
  }
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  // As nobody, who is not in the pseudo-terminal's group.
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  std::filesystem::permissions(dir / "wave.txt", std::filesystem::perms::all);
  const auto result = RunProcess(
      {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", CLI_PATH, "-r", dir / "wave.txt"},
      {{"LD_LIBRARY_PATH", ADAPTER_DIR},
       {"LC_ALL", "C"},
       {"GPIB_PROLOGIX", emulator.Port()},
       {"XDG_CONFIG_HOME", dir / "config"}});
  EXPECT_EQ(result.exitCode, 1);
  // The group the port really has; root's is none to join.
  struct stat port {};
  ASSERT_EQ(stat(emulator.Port().c_str(), &port), 0);
  const std::string group = getgrgid(port.st_gid)->gr_name;
  const std::string advice = group == "root"
                                 ? ", which only root may open: have a udev rule give it to the group dialout"
                                 : ": add your user to the group " + group + " (sudo adduser $USER " + group;
  EXPECT_EQ(result.err.rfind("libgpib-32.so: permission denied on " + emulator.Port() + advice, 0), 0u) << result.err;
  ExpectTargetKept();
}

// A program that has the port open without locking it, as ModemManager
// does while it probes a port just plugged in: its bytes would mix with
// the conversation, so the port is refused, the program named.
TEST_F(Failures, APortAnotherProgramHasOpenIsNamedWithThatProgram) {
  Emulator emulator(Options(EoiMode::kEveryRecord, Port::kPseudoTerminal));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, emulator.Port().c_str(), O_RDWR | O_NOCTTY, 0);
  char sleepPath[] = "/bin/sleep";
  char seconds[] = "600";
  char* const argv[] = {sleepPath, seconds, nullptr};
  pid_t holder = 0;
  ASSERT_EQ(posix_spawn(&holder, sleepPath, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // Until the port is open in it.
  const std::string stdinLink = "/proc/" + std::to_string(holder) + "/fd/0";
  for (;;) {
    std::error_code error;
    if (std::filesystem::read_symlink(stdinLink, error) == emulator.Port()) break;
    ASSERT_EQ(waitpid(holder, nullptr, WNOHANG), 0) << "the holder ended";
    sched_yield();
  }
  const auto result = RunCli({"-r", dir / "wave.txt"}, emulator.Port());
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err.rfind("libgpib-32.so: " + emulator.Port() + " is in use by another program (sleep, process " +
                                 std::to_string(holder) + "): close it",
                             0),
            0u)
      << result.err;
  EXPECT_EQ(emulator.counters().lines, 0) << "nothing sent to a port another program reads";
  ExpectTargetKept();
}

// brltty running, which on Ubuntu and Mint takes CH340 chips before their
// port appears: a missing port is blamed on it, with what to do.
TEST_F(Failures, AMissingPortWhileBrlttyRunsNamesBrltty) {
  std::filesystem::copy_file("/bin/sleep", dir / "brltty");
  const std::string program = dir / "brltty";
  char seconds[] = "600";
  char* const argv[] = {const_cast<char*>(program.c_str()), seconds, nullptr};
  pid_t brltty = 0;
  ASSERT_EQ(posix_spawn(&brltty, program.c_str(), nullptr, nullptr, argv, environ), 0);
  // Until it runs under its name.
  const std::string commPath = "/proc/" + std::to_string(brltty) + "/comm";
  while (ReadFileBytes(commPath) != "brltty\n") {
    ASSERT_EQ(waitpid(brltty, nullptr, WNOHANG), 0) << "it ended";
    sched_yield();
  }
  const auto result = RunCli({"-r", dir / "wave.txt"}, "/dev/ttyUSB-none");
  kill(brltty, SIGKILL);
  waitpid(brltty, nullptr, 0);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err.rfind("libgpib-32.so: /dev/ttyUSB-none does not exist: brltty is running", 0), 0u) << result.err;
  EXPECT_NE(result.err.find("sudo apt remove brltty"), std::string::npos) << result.err;
  ExpectTargetKept();
}

// Without GPIB_PROLOGIX: the settings file names the port, or the adapter
// is found by its USB identity; the variable wins over the file.
TEST_F(ThroughAPrologixController, ThePortComesFromTheSettingsFileOrIsFoundPluggedIn) {
  const std::string expected = Reference({"-r"}, "C");
  Emulator usb(Options(EoiMode::kEndOfBlock, Port::kPseudoTerminal));
  Emulator ethernet(Options(EoiMode::kEndOfBlock, Port::kTcp, Kind::kPrologixEthernet));
  std::filesystem::create_directories(dir / "config/nicolet2081");
  const std::filesystem::path byId = dir / "machine/dev/serial/by-id";
  std::filesystem::create_directories(byId);
  std::filesystem::create_symlink(usb.Port(), byId / "usb-Prologix_Prologix_GPIB-USB_Controller_PX9-if00-port0");
  std::filesystem::create_symlink("/dev/null", byId / "usb-Arduino_Uno_7543-if00");

  const auto found = RunCli({"-r", dir / "wave.txt"}, std::nullopt);
  EXPECT_EQ(found.exitCode, 0) << found.err;
  EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), expected);
  EXPECT_EQ(usb.Opens(), 1);

  WriteFileBytes(dir / "config/nicolet2081/prologix.conf", "# the lab's adapter\nport = " + ethernet.Port() + "\n");
  const auto named = RunCli({"-r", dir / "wave.txt"}, std::nullopt);
  EXPECT_EQ(named.exitCode, 0) << named.err;
  EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), expected);
  EXPECT_EQ(ethernet.Opens(), 1) << "the file's port, not the one plugged in";

  WriteFileBytes(dir / "config/nicolet2081/prologix.conf", "port = /dev/ttyUSB-none\n");
  const auto variable = RunCli({"-r", dir / "wave.txt"}, usb.Port());
  EXPECT_EQ(variable.exitCode, 0) << variable.err;
  EXPECT_EQ(usb.Opens(), 2) << "GPIB_PROLOGIX, not the file";
}

}  // namespace
