// The driver on controllers as their firmware really behaves (see the
// emulator's sources): an AR488 on an Arduino whose reads nothing stops and
// whose receive buffer drops what overflows it, a Prologix GPIB-USB behind
// its USB chip's latency timer, short records ended by EOI, an earlier
// user's settings, verbose mode and handshake flags, a version text of the
// owner's choice, firmware too old to be used, a controller that hangs and
// an instrument that never ends what it sends.
//
// Each conversation is the program's own: the data address opened and
// cleared, 4096 reads of 7 bytes, "N0" to the command address, 27 reads of
// one byte, both addresses cleared and taken offline. What every read
// brings, and whether it ends with END, is what a card would give.
#include <gtest/gtest.h>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "tests/drivers/prologix/driver_on_emulator.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/simulator.h"

namespace {

using namespace prologix_testing;
using prologix_emulator::AfterOutput;
using prologix_emulator::EoiMode;
using prologix_emulator::Kind;
using testing_support::ScratchDir;
using testing_support::SimulatorSettings;
using Port = EmulatorOptions::Port;
using std::chrono::milliseconds;

// An AR488's serial line at 115200 baud: ten bits a byte.
constexpr std::chrono::microseconds kByteAt115200{87};

EmulatorOptions Ar488OnAnUno(EoiMode eoi) {
  EmulatorOptions options = Options(eoi, Port::kPseudoTerminal, Kind::kAr488);
  options.model.byteTime = kByteAt115200;
  options.model.bothWays = true;
  options.model.roundTrip = std::chrono::microseconds(1000);
  return options;
}

EmulatorOptions PrologixUsb(EoiMode eoi, milliseconds latency) {
  EmulatorOptions options = Options(eoi);
  options.model.usbLatency = latency;
  options.model.roundTrip = std::chrono::microseconds(500);
  return options;
}

// An AR488 on a board that restarts when its port is opened. The sketch's
// setup() (AR488.ino) waits for nothing before it listens: a few
// milliseconds; an ESP32's second-stage bootloader and the sketch's start
// take some hundreds (not measured: a setting).
EmulatorOptions OnABoard(prologix_emulator::Boot boot, bool greeting) {
  EmulatorOptions options = Ar488OnAnUno(EoiMode::kEveryRecord);
  options.model.boot = boot;
  options.model.greeting = greeting;
  options.model.restartTime = boot == prologix_emulator::Boot::kEsp32Rom ? milliseconds(400) : milliseconds(20);
  options.model.stk500v2Quiet = milliseconds(3000);
  return options;
}

struct Conversation {
  std::vector<std::string> samples;
  std::vector<Status> sampleStatus;
  std::string header;
  std::vector<Status> headerStatus;
  Status written{};
};

// The program's own time-out, T1s: a read the driver takes for ended
// must have had no byte for that long, which a busy machine never makes
// of a read still under way.
constexpr std::int32_t kProgramsTimeout = 11;

Conversation HoldTheProgramsConversation(Bench& bench) {
  Conversation heard;
  const std::int32_t data = bench.driver.ibdev(0, 14, 0, kProgramsTimeout, 1, 0);
  if (data < 0) return heard;
  bench.driver.ibclr(data);
  for (int i = 0; i < kRecords; ++i) {
    heard.samples.push_back(bench.Read(data, 7));
    heard.sampleStatus.push_back(bench.Current());
  }
  const std::int32_t command = bench.driver.ibdev(0, 15, 0, kCommandTimeout, 1, 0);
  bench.driver.ibclr(command);
  bench.driver.ibwrt(command, "N0", 2);
  heard.written = bench.Current();
  for (int i = 0; i < 27; ++i) {
    heard.header += bench.Read(data, 1);
    heard.headerStatus.push_back(bench.Current());
  }
  bench.driver.ibclr(data);
  bench.driver.ibclr(command);
  bench.driver.ibonl(data, 0);
  bench.driver.ibonl(command, 0);
  return heard;
}

struct Controller {
  const char* name;
  EmulatorOptions options;
  // GPIBSIM_SHORT_READS, the records the instrument ends early.
  const char* shortRecords = "";
  // At most this many lines from the host; 0: not counted.
  int mostLines = 0;
  // The driver's own start-up times, as for a board that restarts.
  bool ownStartup = false;
};

void PrintTo(const Controller& setup, std::ostream* out) { *out << setup.name; }

EmulatorOptions With(EmulatorOptions options, void (*change)(EmulatorOptions&)) {
  change(options);
  return options;
}

class OnTheController : public ::testing::TestWithParam<Controller> {
 protected:
  ScratchDir dir;
  SimulatorSettings sim{dir / "sim.log"};
};

// The bytes of every read as a card reads them, END exactly where the
// instrument gave EOI, nothing lost on the way, nothing sent over a read
// that the controller could lose, its EEPROM left alone.
TEST_P(OnTheController, EveryReadGetsWhatACardWouldGive) {
  const Controller& setup = GetParam();
  if (*setup.shortRecords != '\0') sim.Set("GPIBSIM_SHORT_READS", setup.shortRecords);
  ReferenceRecorder reference;
  Bench bench(setup.options, setup.ownStartup ? prologix::StartupTimes{} : kQuickStartup);
  const Conversation heard = HoldTheProgramsConversation(bench);
  ASSERT_TRUE(bench.reported.empty()) << bench.reported.front();
  ASSERT_EQ(heard.samples.size(), static_cast<std::size_t>(kRecords));

  const EoiMode eoi = setup.options.eoi;
  for (int i = 0; i < kRecords; ++i) {
    const std::string record = reference.Record();
    const bool end =
        record.size() < 7 || eoi == EoiMode::kEveryRecord || (eoi == EoiMode::kEndOfBlock && i + 1 == kRecords);
    const auto count = static_cast<std::int32_t>(record.size());
    ASSERT_EQ(heard.samples[i], record) << "sample read " << i + 1;
    ASSERT_EQ(heard.sampleStatus[i], (Status{kCmpl | (end ? kEnd : 0), 0, count})) << "sample read " << i + 1;
  }
  EXPECT_EQ(heard.written, (Status{kCmpl, 0, 2}));
  EXPECT_EQ(heard.header, reference.Header());
  for (int i = 0; i < 27; ++i) {
    const bool end = i == 26 && eoi != EoiMode::kNever;
    EXPECT_EQ(heard.headerStatus[i], (Status{kCmpl | (end ? kEnd : 0), 0, 1})) << "header read " << i + 1;
  }
  EXPECT_EQ(bench.driver.ActiveController(), nullptr) << "the port stays open after the last device went offline";

  const auto counters = bench.emulator.counters();
  EXPECT_EQ(counters.eepromWrites, 0) << "the adapter's EEPROM was written";
  EXPECT_EQ(counters.hostBytesLost, 0) << "the controller dropped bytes the host sent";
  if (setup.options.model.kind != Kind::kAr488) {
    EXPECT_EQ(counters.hostBytesDuringRead, 0) << "bytes sent over a read the firmware may not keep";
  }
  if (setup.mostLines > 0) {
    EXPECT_LE(counters.lines, setup.mostLines);
  }
  // Reading consumes the instrument's output: the controller took from it
  // no byte the program did not read.
  std::size_t handedOut = heard.header.size();
  for (const std::string& sample : heard.samples) handedOut += sample.size();
  EXPECT_EQ(counters.busBytesTaken, static_cast<std::int64_t>(handedOut)) << "bytes read that nobody asked for";
  EXPECT_EQ(counters.linesOutsideManual, 0) << "a line the Prologix manual does not allow";
  const auto log = bench.emulator.BusLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "listen 15 4E30 EOI"), 1)
      << "N0 must reach the instrument once as it is, EOI with the 0";
  EXPECT_EQ(std::find(log.begin(), log.end(), "talk 15"), log.end()) << "the command address was made to talk";
}

const Controller kControllers[] = {
    {"Prologix USB 16 ms, EOI at the end", PrologixUsb(EoiMode::kEndOfBlock, milliseconds(16)), "", 40},
    {"Prologix USB 16 ms, a host byte stops its reads, EOI at the end",
     With(PrologixUsb(EoiMode::kEndOfBlock, milliseconds(16)),
          [](EmulatorOptions& o) { o.model.hostByteStopsRead = true; }),
     "", 40},
    {"Prologix USB 1 ms, EOI every record", PrologixUsb(EoiMode::kEveryRecord, milliseconds(1))},
    {"Prologix USB 16 ms, no EOI, silent after its block",
     With(PrologixUsb(EoiMode::kNever, milliseconds(16)), [](EmulatorOptions& o) { o.after = AfterOutput::kFallsSilent; }),
     "", 40},
    {"Prologix USB 16 ms, records of 5 and 6 bytes ended by EOI",
     PrologixUsb(EoiMode::kEndOfBlock, milliseconds(16)), "3:5,700:6,4096:5"},
    {"Prologix USB that answers no ++ver with a parameter",
     With(PrologixUsb(EoiMode::kEndOfBlock, milliseconds(1)),
          [](EmulatorOptions& o) { o.model.prologixAnswersVerWithParameters = false; })},
    {"Prologix Ethernet, EOI every record", Options(EoiMode::kEveryRecord, Port::kTcp, Kind::kPrologixEthernet)},
    {"AR488 at 115200, EOI at the end", Ar488OnAnUno(EoiMode::kEndOfBlock), "", 40},
    {"AR488 at 115200, EOI every record", Ar488OnAnUno(EoiMode::kEveryRecord)},
    // The reads asked for ahead of the last record wait out their time-outs.
    {"AR488, EOI every record, silent after its block",
     With(Options(EoiMode::kEveryRecord, Port::kPseudoTerminal, Kind::kAr488),
          [](EmulatorOptions& o) { o.after = AfterOutput::kFallsSilent; })},
    {"AR488 at 115200, no EOI, silent after its block",
     With(Ar488OnAnUno(EoiMode::kNever), [](EmulatorOptions& o) { o.after = AfterOutput::kFallsSilent; }), "", 40},
    {"AR488, records of 5 and 6 bytes ended by EOI", Options(EoiMode::kEndOfBlock, Port::kPseudoTerminal, Kind::kAr488),
     "1:6,2:5,4000:5"},
    {"AR488 left verbose, all handshake flags, an earlier user's settings",
     With(Options(EoiMode::kEndOfBlock, Port::kPseudoTerminal, Kind::kAr488),
          [](EmulatorOptions& o) {
            o.model.verbose = true;
            o.model.saved.flags = 7;
            o.model.saved.autoRead = 3;
            o.model.saved.endOfReceive = 3;
            o.model.saved.readTimeoutMs = 20;
          })},
    {"AR488 named GPIB-USB by its owner",
     With(Options(EoiMode::kEveryRecord, Port::kPseudoTerminal, Kind::kAr488),
          [](EmulatorOptions& o) { o.model.versionText = "GPIB-USB"; })},
    {"AR488 that calls itself a Prologix",
     With(Options(EoiMode::kEndOfBlock, Port::kPseudoTerminal, Kind::kAr488),
          [](EmulatorOptions& o) { o.model.versionText = "Prologix GPIB-USB Controller version 6.107"; })},
    {"AR488 that calls itself a Prologix, EOI every record",
     With(Options(EoiMode::kEveryRecord, Port::kPseudoTerminal, Kind::kAr488),
          [](EmulatorOptions& o) { o.model.versionText = "Prologix GPIB-USB Controller version 6.107"; })},
    {"Prologix whose ++help says nothing",
     With(PrologixUsb(EoiMode::kEndOfBlock, milliseconds(1)),
          [](EmulatorOptions& o) { o.model.prologixAnswersHelp = false; })},
    {"Prologix clone that ends its answers in CR alone, EOI every record",
     With(PrologixUsb(EoiMode::kEveryRecord, milliseconds(1)), [](EmulatorOptions& o) { o.model.crOnlyReplies = true; })},
    {"Prologix clone that ends its answers in CR alone, EOI at the end",
     With(PrologixUsb(EoiMode::kEndOfBlock, milliseconds(1)), [](EmulatorOptions& o) { o.model.crOnlyReplies = true; })},
    // Boards that restart when their port is opened, without the greeting
    // the firmware leaves out unless built with it, and with it.
    {"AR488 on an Uno, optiboot", OnABoard(prologix_emulator::Boot::kOptiboot, false), "", 0, true},
    {"AR488 on an old Nano, ATmegaBOOT", OnABoard(prologix_emulator::Boot::kAtmegaBoot, false), "", 0, true},
    {"AR488 on a Mega, stk500v2", OnABoard(prologix_emulator::Boot::kStk500v2, false), "", 0, true},
    {"AR488 on a Mega, stk500v2, greeting", OnABoard(prologix_emulator::Boot::kStk500v2, true), "", 0, true},
    {"AR488 on an ESP32, ROM banner", OnABoard(prologix_emulator::Boot::kEsp32Rom, false), "", 0, true},
};

INSTANTIATE_TEST_SUITE_P(Controllers, OnTheController, ::testing::ValuesIn(kControllers),
                         [](const auto& info) { return NameOf(info.param.name); });

class Refused : public ::testing::Test {
 protected:
  ScratchDir dir;
  SimulatorSettings sim{dir / "sim.log"};
};

// An AR488 older than 0.51.26 raises EOI after the last byte it writes,
// so the recorder would never take "N0": it is refused at once, in one
// line that names its version and what to do, and nothing reaches the bus.
TEST_F(Refused, Ar488FirmwareThatEndsWritesLate) {
  EmulatorOptions options = Options(EoiMode::kEndOfBlock, Port::kPseudoTerminal, Kind::kAr488);
  options.model.firmware = "0.51.09";
  Bench bench(options);
  EXPECT_EQ(bench.driver.ibdev(0, 14, 0, kShortTimeout, 1, 0), -1);
  EXPECT_EQ(bench.Current(), (Status{kErr, gpib::kEdvr, 0}));
  ASSERT_EQ(bench.reported.size(), 1u);
  const std::string& line = bench.reported[0];
  EXPECT_EQ(line.rfind(bench.emulator.Port() + ": ", 0), 0u) << line;
  EXPECT_NE(line.find("0.51.09"), std::string::npos) << line;
  EXPECT_NE(line.find("0.51.26"), std::string::npos) << line;
  EXPECT_EQ(bench.driver.ActiveController(), nullptr);
  for (const auto& event : bench.emulator.BusLog()) EXPECT_NE(event.rfind("listen", 0), 0u) << event;
  EXPECT_EQ(bench.emulator.counters().eepromWrites, 0);
}

// AR488 0.51.26 to 0.51.28 lose CR, LF and ESC from what they write
// without EOI: such a write is refused with the version named, before
// anything reaches the bus; 0.51.29 writes it whole.
TEST_F(Refused, Ar488FirmwareThatDropsLineEndsWithoutEoi) {
  struct Case {
    const char* firmware;
    bool refused;
  };
  for (const Case c : {Case{"0.51.26", true}, Case{"0.51.28", true}, Case{"0.51.29", false}, Case{"0.53.04", false}}) {
    SCOPED_TRACE(c.firmware);
    EmulatorOptions options = Options(EoiMode::kEndOfBlock, Port::kPseudoTerminal, Kind::kAr488);
    options.model.firmware = c.firmware;
    Bench bench(options);
    const std::int32_t noEoi = bench.driver.ibdev(0, 15, 0, kCommandTimeout, 0, 0);
    ASSERT_GT(noEoi, 0);
    const auto log = [&] { return bench.emulator.BusLog(); };
    if (c.refused) {
      EXPECT_EQ(bench.driver.ibwrt(noEoi, "A\r\n", 3), kErr);
      EXPECT_EQ(bench.Current(), (Status{kErr, gpib::kEdvr, 0}));
      ASSERT_EQ(bench.reported.size(), 1u);
      EXPECT_NE(bench.reported[0].find(std::string("firmware ") + c.firmware), std::string::npos) << bench.reported[0];
      EXPECT_NE(bench.reported[0].find("0.51.29"), std::string::npos) << bench.reported[0];
      for (const auto& event : log()) EXPECT_NE(event.rfind("listen", 0), 0u) << event;
    } else {
      EXPECT_EQ(bench.driver.ibwrt(noEoi, "A\r\n", 3), kCmpl);
      EXPECT_TRUE(bench.reported.empty());
      const auto events = log();
      EXPECT_EQ(std::count(events.begin(), events.end(), "listen 15 410D0A"), 1);
      EXPECT_EQ(bench.driver.ibonl(noEoi, 0), kCmpl);
    }
  }
}

// Brings this network namespace's loopback up or down: a cable pulled
// between this computer and a network adapter, as far as TCP can tell.
bool SetLoopback(bool up) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::snprintf(request.ifr_name, sizeof request.ifr_name, "lo");
  bool done = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  if (done) {
    request.ifr_flags = static_cast<short>(up ? (request.ifr_flags | IFF_UP) : (request.ifr_flags & ~IFF_UP));
    done = ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  }
  if (fd >= 0) close(fd);
  return done;
}

// A GPIB-ETHERNET, or an ESP32 over WiFi, whose network stops carrying the
// connection in the middle of the samples: the read fails as the driver's
// within seconds, in a line that says the network is the cause, not a
// silent instrument nor an adapter to unplug. The run happens in a child
// process with a network namespace of its own, where the loopback can be
// taken down; skipped where this user may not make one.
TEST_F(Refused, ANetworkThatStopsCarryingTheConnectionIsNamed) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    const auto tell = [&](const std::string& text) {
      (void)!write(pipeFds[1], text.data(), text.size());
      _exit(0);
    };
    if (unshare(CLONE_NEWNET) != 0 || !SetLoopback(true)) tell("skip");
    ReferenceRecorder reference;
    Bench bench(Options(EoiMode::kEveryRecord, Port::kTcp, Kind::kPrologixEthernet));
    const std::int32_t data = bench.driver.ibdev(0, 14, 0, kProgramsTimeout, 1, 0);
    bench.driver.ibclr(data);
    std::string samples;
    for (int i = 0; i < 100; ++i) samples += bench.Read(data, 7);
    if (samples != reference.Records(100)) tell("samples differ before the cut");
    SetLoopback(false);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5 && bench.reported.empty(); ++i) bench.Read(data, 7);
    const auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start).count();
    const Status status = bench.Current();
    tell(std::to_string(status.ibsta) + " " + std::to_string(status.iberr) + " " + std::to_string(took) + " " +
         (bench.reported.empty() ? std::string("(nothing reported)") : bench.reported.front()));
  }
  close(pipeFds[1]);
  std::string told;
  char chunk[512];
  for (ssize_t got; (got = read(pipeFds[0], chunk, sizeof chunk)) > 0;) told.append(chunk, static_cast<std::size_t>(got));
  close(pipeFds[0]);
  waitpid(child, nullptr, 0);
  if (told == "skip") GTEST_SKIP() << "no network namespace of its own";
  int ibsta = 0, iberr = 0;
  long took = 0;
  int used = 0;
  ASSERT_EQ(std::sscanf(told.c_str(), "%d %d %ld %n", &ibsta, &iberr, &took, &used), 3) << told;
  const std::string line = told.substr(static_cast<std::size_t>(used));
  EXPECT_EQ((Status{ibsta, iberr, 0}), (Status{kErr, gpib::kEdvr, 0})) << line;
  EXPECT_EQ(line.rfind("the connection to 127.0.0.1:", 0), 0u) << line;
  EXPECT_NE(line.find("the network"), std::string::npos) << line;
  EXPECT_LT(took, 10000) << "a dead network is seen within seconds";
}

// A controller that hangs does not take "N0": the write fails as a driver
// failure, with the line that says so, never a success by default. So
// does a write to a port that went away. A controller behind a network may
// have lost its network rather than hung: its line says so, and does not
// send the operator to unplug anything.
struct UntakenWriteCase {
  const char* what;
  EmulatorOptions options;
  bool unplugged;
  const char* says;   // in the line, when not empty
  const char* never;  // never in the line, when not empty
};

void PrintTo(const UntakenWriteCase& c, std::ostream* out) { *out << c.what; }

class UntakenWrite : public Refused, public ::testing::WithParamInterface<UntakenWriteCase> {};

TEST_P(UntakenWrite, FailsWithTheLineThatSaysWhy) {
  const UntakenWriteCase& c = GetParam();
  EmulatorOptions options = c.options;
  options.model.hangsAtData = !c.unplugged;
  Bench bench(options);
  const std::int32_t command = bench.driver.ibdev(0, 15, 0, kCommandTimeout, 1, 0);
  ASSERT_GT(command, 0);
  EXPECT_EQ(bench.driver.ibclr(command), kCmpl);
  if (c.unplugged) bench.emulator.Vanish();
  EXPECT_EQ(bench.driver.ibwrt(command, "N0", 2), kErr);
  EXPECT_EQ(bench.Current(), (Status{kErr, gpib::kEdvr, 0}));
  ASSERT_EQ(bench.reported.size(), 1u);
  const std::string& line = bench.reported[0];
  EXPECT_NE(line.find(bench.emulator.Port()), std::string::npos) << line;
  if (*c.says != '\0') {
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
  }
  if (*c.never != '\0') {
    EXPECT_EQ(line.find(c.never), std::string::npos) << line;
  }
  EXPECT_EQ(bench.driver.ibonl(command, 0), kErr);
}

INSTANTIATE_TEST_SUITE_P(
    Refused, UntakenWrite,
    ::testing::Values(
        UntakenWriteCase{"hung, USB", Options(EoiMode::kEndOfBlock), false, "unplug the adapter", ""},
        UntakenWriteCase{"hung, Ethernet", Options(EoiMode::kEndOfBlock, Port::kTcp, Kind::kPrologixEthernet),
                         false, "the network between it and this computer", "unplug"},
        UntakenWriteCase{"unplugged", Options(EoiMode::kEndOfBlock), true, "", ""}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// An instrument that talks on and on without EOI keeps a controller's
// read going for ever, and neither an AR488 nor a Prologix can be stopped
// safely: the driver gives up within bounds once the program needs the
// controller for something else, and says why in one line.
TEST_F(Refused, AnInstrumentThatNeverEndsItsOutput) {
  struct Case {
    const char* name;
    EmulatorOptions options;
  };
  const Case cases[] = {
      {"AR488", Options(EoiMode::kNever, Port::kPseudoTerminal, Kind::kAr488)},
      {"Prologix", Options(EoiMode::kNever)},
      {"Prologix whose reads a host byte stops",
       With(Options(EoiMode::kNever), [](EmulatorOptions& o) { o.model.hostByteStopsRead = true; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench bench(c.options);
    ReferenceRecorder reference;
    const std::int32_t data = bench.driver.ibdev(0, 14, 0, kShortTimeout, 1, 0);
    std::string samples;
    for (int i = 0; i < 100; ++i) samples += bench.Read(data, 7);
    EXPECT_EQ(samples, reference.Records(100));
    const std::int32_t command = bench.driver.ibdev(0, 15, 0, kCommandTimeout, 1, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(bench.driver.ibclr(command), kErr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "never a hang";
    EXPECT_EQ(bench.Current(), (Status{kErr, gpib::kEdvr, 0}));
    ASSERT_EQ(bench.reported.size(), 1u);
    EXPECT_NE(bench.reported[0].find("address 14"), std::string::npos) << bench.reported[0];
    EXPECT_NE(bench.reported[0].find("EOI"), std::string::npos) << bench.reported[0];
    EXPECT_EQ(bench.emulator.counters().hostBytesLost, 0);
    if (c.options.model.kind != Kind::kAr488) {
      EXPECT_EQ(bench.emulator.counters().hostBytesDuringRead, 0);
    }
  }
}

// The recorder off, or its cable out: the controller waits for a
// handshake nobody gives, the program hears that the instrument does not
// answer, and the adapter, which answers, is not blamed, even when an
// earlier user left the longest time-out in its EEPROM.
TEST_F(Refused, TheRecorderOffIsNotTheAdaptersFault) {
  struct Case {
    const char* name;
    EmulatorOptions options;
  };
  const Case cases[] = {
      {"AR488, 32 s in its EEPROM", With(Ar488OnAnUno(EoiMode::kEveryRecord), [](EmulatorOptions& o) {
         o.model.recorderOff = true;
         o.model.saved.readTimeoutMs = 32000;
       })},
      {"Prologix, 3 s in its EEPROM", With(PrologixUsb(EoiMode::kEveryRecord, milliseconds(1)), [](EmulatorOptions& o) {
         o.model.recorderOff = true;
         o.model.saved.readTimeoutMs = 3000;
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench bench(c.options);
    const std::int32_t data = bench.driver.ibdev(0, 14, 0, kProgramsTimeout, 1, 0);
    ASSERT_GT(data, 0);
    EXPECT_EQ(bench.driver.ibclr(data), kCmpl);
    EXPECT_EQ(bench.Read(data, 7), "");
    EXPECT_EQ(bench.Current(), (Status{kTimedOut, gpib::kEabo, 0}));
    const std::int32_t command = bench.driver.ibdev(0, 15, 0, kShortTimeout, 1, 0);
    EXPECT_EQ(bench.driver.ibwrt(command, "N0", 2), kTimedOut) << "a write nobody took reported as done";
    EXPECT_EQ(bench.Current(), (Status{kTimedOut, gpib::kEabo, 0}));
    EXPECT_EQ(bench.driver.ibclr(data), kCmpl);
    EXPECT_EQ(bench.driver.ibonl(data, 0), kCmpl);
    EXPECT_EQ(bench.driver.ibonl(command, 0), kCmpl);
    EXPECT_TRUE(bench.reported.empty()) << bench.reported.front();
    EXPECT_EQ(bench.driver.ActiveController(), nullptr);
  }
}

}  // namespace
