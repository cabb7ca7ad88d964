// The Prologix driver against the emulated controller, in this process: the
// byte stream a card would give whatever the instrument does with EOI, the
// read-ahead dropped where the instrument starts afresh, time-outs as a
// card reports them, the start-up of a controller that restarts when its
// port opens, and what the operator is told when the port is not a
// controller or goes away. Then the small rules: escaping, time-out codes,
// port names and the settings file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drivers/prologix/endpoint.h"
#include "drivers/prologix/escaping.h"
#include "drivers/prologix/firmware.h"
#include "drivers/prologix/received.h"
#include "drivers/prologix/settings_file.h"
#include "drivers/prologix/timeout_code.h"
#include "tests/drivers/prologix/driver_on_emulator.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/simulator.h"

namespace {

using namespace prologix_testing;
using prologix_emulator::EoiMode;
using prologix_emulator::Kind;
using testing_support::ScratchDir;
using testing_support::SimulatorSettings;

struct Setup {
  const char* name;
  EoiMode eoi;
  EmulatorOptions::Port port;
  Kind kind;
};

void PrintTo(const Setup& setup, std::ostream* out) { *out << setup.name; }

class OverTheEmulator : public ::testing::TestWithParam<Setup> {
 protected:
  ScratchDir dir;
  SimulatorSettings sim{dir / "sim.log"};
};

// The instrument's stream as a card reads it: every read its count, or
// up to the end of the message it is in, with END.
class CardView {
 public:
  CardView(EoiMode eoi, int records) {
    ReferenceRecorder reference;
    for (int i = 0; i < records; ++i) {
      const std::string record = reference.Record();
      bytes_ += record;
      if (record.size() < 7 || eoi == EoiMode::kEveryRecord) ends_.push_back(bytes_.size());
    }
  }
  std::size_t Left() const { return bytes_.size() - at_; }
  // The bytes and status a card's read of `count` gives next.
  std::pair<std::string, Status> Next(std::int32_t count) {
    std::size_t size = std::min(static_cast<std::size_t>(count), Left());
    bool end = false;
    for (const std::size_t e : ends_) {
      if (e > at_ && e <= at_ + size) {
        size = e - at_;
        end = true;
        break;
      }
    }
    const std::string bytes = bytes_.substr(at_, size);
    at_ += size;
    return {bytes, Status{kCmpl | (end ? kEnd : 0), 0, static_cast<std::int32_t>(size)}};
  }

 private:
  std::string bytes_;
  std::vector<std::size_t> ends_;
  std::size_t at_ = 0;
};

// The program's conversation with its reads cut in every way: each read
// gets what a card's would, the stream the instrument sends cut at its
// count or at the end of a message, and the header after "N0", never a
// sample byte read ahead before it.
TEST_P(OverTheEmulator, EveryReadGetsWhatACardsReadOfItsCountWould) {
  EmulatorOptions options = Options(GetParam().eoi, GetParam().port, GetParam().kind);
  // Without EOI a read ends only once the instrument falls silent.
  if (GetParam().eoi == EoiMode::kNever) options.after = prologix_emulator::AfterOutput::kFallsSilent;
  Bench bench(options);
  ReferenceRecorder reference;
  const std::int32_t data = bench.driver.ibdev(0, 14, 0, kShortTimeout, 1, 0);
  ASSERT_GT(data, 0) << (bench.reported.empty() ? "" : bench.reported.front());
  EXPECT_EQ(bench.driver.ibclr(data), kCmpl);
  // A part of the block is enough.
  CardView card(GetParam().eoi, 600);
  const std::string expected = reference.Records(600);
  const std::int32_t sizes[] = {7, 1, 6, 20, 7, 3, 50, 7, 0, 11};
  std::string received;
  const std::int32_t command = bench.driver.ibdev(0, 15, 0, 13, 1, 0);
  ASSERT_GT(command, 0);
  for (std::size_t i = 0; card.Left() > 0; ++i) {
    const auto count = std::min<std::int32_t>(sizes[i % std::size(sizes)], static_cast<std::int32_t>(card.Left()));
    const auto [bytes, status] = card.Next(count);
    ASSERT_EQ(bench.Read(data, count), bytes) << "read " << i << " after " << received.size() << " bytes";
    ASSERT_EQ(bench.Current(), status) << "read " << i << " after " << received.size() << " bytes";
    received += bytes;
    if (i == 100) {
      // The other address in between: what the controller was reading of
      // this one still comes in order.
      char poll = 0;
      EXPECT_EQ(bench.driver.ibclr(command), kCmpl);
      EXPECT_EQ(bench.driver.ibtrg(command), kCmpl);
      EXPECT_EQ(bench.driver.ibrsp(command, &poll), kCmpl);
    }
  }
  EXPECT_EQ(received, expected);

  bench.driver.ibclr(command);
  EXPECT_EQ(bench.driver.ibwrt(command, "N0", 2), kCmpl);
  EXPECT_EQ(bench.Current(), (Status{kCmpl, 0, 2}));
  std::string header;
  for (int i = 0; i < 27; ++i) header += bench.Read(data, 1);
  EXPECT_EQ(header, reference.Header());
  EXPECT_EQ(bench.Current(), (Status{kCmpl | (GetParam().eoi == EoiMode::kNever ? 0 : kEnd), 0, 1}))
      << "the last header byte";
  for (const std::int32_t ud : {data, command}) EXPECT_EQ(bench.driver.ibclr(ud), kCmpl);
  for (const std::int32_t ud : {data, command}) EXPECT_EQ(bench.driver.ibonl(ud, 0), kCmpl);
  EXPECT_TRUE(bench.reported.empty()) << bench.reported.front();
  EXPECT_EQ(bench.driver.ActiveController(), nullptr) << "the port stays open after the last device went offline";

  const auto log = bench.emulator.BusLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "listen 15 4E30 EOI"), log.end())
      << "N0 must reach the instrument as it is, EOI with the 0";
  EXPECT_EQ(std::find(log.begin(), log.end(), "talk 15"), log.end()) << "the command address was made to talk";
  EXPECT_EQ(bench.emulator.counters().eepromWrites, 0) << "the adapter's EEPROM was written";
}

INSTANTIATE_TEST_SUITE_P(
    EoiAndPorts, OverTheEmulator,
    ::testing::Values(Setup{"EOI after every record, USB", EoiMode::kEveryRecord,
                            EmulatorOptions::Port::kPseudoTerminal, Kind::kPrologixUsb},
                      Setup{"EOI at the end of the block, USB", EoiMode::kEndOfBlock,
                            EmulatorOptions::Port::kPseudoTerminal, Kind::kPrologixUsb},
                      Setup{"no EOI, USB", EoiMode::kNever, EmulatorOptions::Port::kPseudoTerminal, Kind::kPrologixUsb},
                      Setup{"no EOI, AR488", EoiMode::kNever, EmulatorOptions::Port::kPseudoTerminal, Kind::kAr488},
                      Setup{"EOI after every record, Ethernet", EoiMode::kEveryRecord, EmulatorOptions::Port::kTcp,
                            Kind::kPrologixEthernet},
                      Setup{"no EOI, Ethernet", EoiMode::kNever, EmulatorOptions::Port::kTcp, Kind::kPrologixEthernet}),
    [](const auto& info) { return NameOf(info.param.name); });

class DriverTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  SimulatorSettings sim{dir / "sim.log"};
};

// One sequence of the program: samples, N0, header, release.
std::int64_t LinesOfOneTransfer(EoiMode eoi) {
  EmulatorOptions options = Options(eoi);
  options.after = prologix_emulator::AfterOutput::kFallsSilent;
  Bench bench(options);
  const std::int32_t data = bench.driver.ibdev(0, 14, 0, 11, 1, 0);
  bench.driver.ibclr(data);
  char buffer[7];
  for (int i = 0; i < kRecords; ++i) bench.driver.ibrd(data, buffer, 7);
  const std::int32_t command = bench.driver.ibdev(0, 15, 0, 13, 1, 0);
  bench.driver.ibclr(command);
  bench.driver.ibwrt(command, "N0", 2);
  for (int i = 0; i < 27; ++i) bench.driver.ibrd(data, buffer, 1);
  bench.driver.ibclr(data);
  bench.driver.ibclr(command);
  bench.driver.ibonl(data, 0);
  bench.driver.ibonl(command, 0);
  EXPECT_EQ(bench.Current(), (Status{kCmpl, 0, 0}));
  EXPECT_TRUE(bench.reported.empty()) << bench.reported.front();
  return bench.emulator.counters().lines;
}

// A controller read that the instrument ends only at the end of the block,
// or never, serves the whole block: the host does not ask record by record.
TEST_F(DriverTest, AsksTheControllerFewTimesUnlessTheInstrumentEndsEveryRecord) {
  EXPECT_LE(LinesOfOneTransfer(EoiMode::kEndOfBlock), 40);
  EXPECT_LE(LinesOfOneTransfer(EoiMode::kNever), 40);
  const std::int64_t everyRecord = LinesOfOneTransfer(EoiMode::kEveryRecord);
  EXPECT_GE(everyRecord, kRecords);
  EXPECT_LE(everyRecord, kRecords + 40);
}

// Over a slow link the bytes of a read trickle in one by one, and each
// read of the program is met exactly out of one read of the controller's,
// asked for once: no pause is taken for its end. The recorder falls silent
// at record 200, which ends that read when the program lets go.
TEST_F(DriverTest, ASlowLinkIsNotTakenForTheEndOfARead) {
  sim.Set("GPIBSIM_FAIL_READ", "200");
  EmulatorOptions options = Options(EoiMode::kNever);
  options.model.byteTime = std::chrono::microseconds(200);
  Bench bench(options);
  ReferenceRecorder reference;
  const std::int32_t data = bench.driver.ibdev(0, 14, 0, 11, 1, 0);
  std::string received;
  for (int i = 0; i < 150; ++i) {
    received += bench.Read(data, 7);
    ASSERT_EQ(bench.Current(), (Status{kCmpl, 0, 7})) << "read " << i + 1;
  }
  EXPECT_EQ(received, reference.Records(150));
  EXPECT_EQ(bench.driver.ibonl(data, 0), kCmpl);
  EXPECT_TRUE(bench.reported.empty()) << bench.reported.front();
  const auto log = bench.emulator.BusLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "talk 14"), 1) << "the controller was asked to read again";
}

struct SilentCase {
  const char* name;
  EoiMode eoi;
  Kind kind = Kind::kPrologixUsb;
};

class SilentInstrument : public DriverTest, public ::testing::WithParamInterface<SilentCase> {};

// The instrument stops talking at record 5: records 1 to 4 come whole, and
// the fifth read is a time-out as on a card, with nothing delivered; so is
// the next one.
TEST_P(SilentInstrument, AReadThatGetsNothingIsATimeOut) {
  sim.Set("GPIBSIM_FAIL_READ", "5");
  Bench bench(Options(GetParam().eoi, EmulatorOptions::Port::kPseudoTerminal, GetParam().kind));
  ReferenceRecorder reference;
  const std::string records = reference.Records(4);
  const std::int32_t data = bench.driver.ibdev(0, 14, 0, kShortTimeout, 1, 0);
  const std::int32_t end = GetParam().eoi == EoiMode::kEveryRecord ? kEnd : 0;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(bench.Read(data, 7), records.substr(static_cast<std::size_t>(i) * 7, 7));
    EXPECT_EQ(bench.Current(), (Status{kCmpl | end, 0, 7}));
  }
  char buffer[7] = {'x'};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(bench.driver.ibrd(data, buffer, 7), kTimedOut);
    EXPECT_EQ(bench.Current(), (Status{kTimedOut, gpib::kEabo, 0}));
  }
  EXPECT_EQ(buffer[0], 'x') << "a read that timed out wrote into the buffer";
  // Released afterwards as after any failure.
  EXPECT_EQ(bench.driver.ibonl(data, 0), kCmpl);
  EXPECT_TRUE(bench.reported.empty());
}

INSTANTIATE_TEST_SUITE_P(Eoi, SilentInstrument,
                         ::testing::Values(SilentCase{"EveryRecord", EoiMode::kEveryRecord},
                                           SilentCase{"EndOfBlock", EoiMode::kEndOfBlock},
                                           SilentCase{"Never", EoiMode::kNever},
                                           SilentCase{"EveryRecordAr488", EoiMode::kEveryRecord, Kind::kAr488},
                                           SilentCase{"NeverAr488", EoiMode::kNever, Kind::kAr488}),
                         [](const auto& info) { return std::string(info.param.name); });

// Records that tell where they start: a read that begins mid-record shows.
void WriteNumberedRecords(const std::string& path) {
  std::string bytes;
  for (int i = 0; i < 200; ++i) {
    char record[16];  // room for any int, which the compiler cannot rule out
    std::snprintf(record, sizeof record, "R%04d\r\n", i);
    bytes += record;
  }
  testing_support::WriteFileBytes(path, bytes);
}

bool IsWholeRecord(const std::string& bytes) {
  return bytes.size() == 7 && bytes[0] == 'R' && bytes[5] == '\r' && bytes[6] == '\n';
}

// After a device clear the instrument begins a new record: what the
// controller had read ahead of the old one is not served. Nor is it once
// the address was taken offline: the next open starts with what the
// instrument sends then.
TEST_F(DriverTest, ReadAheadIsDroppedAtADeviceClearAndOffline) {
  WriteNumberedRecords(dir / "records.bin");
  sim.Set("GPIBSIM_RECORDS", dir / "records.bin");
  for (const EoiMode eoi : {EoiMode::kEveryRecord, EoiMode::kNever}) {
    SCOPED_TRACE(eoi == EoiMode::kNever ? "no EOI" : "EOI after every record");
    EmulatorOptions options = Options(eoi);
    options.after = prologix_emulator::AfterOutput::kFallsSilent;
    Bench bench(options);
    std::int32_t data = bench.driver.ibdev(0, 14, 0, kShortTimeout, 1, 0);
    // Keeps the port open while the data address is offline.
    const std::int32_t command = bench.driver.ibdev(0, 15, 0, 13, 1, 0);
    EXPECT_EQ(bench.Read(data, 3), "R00");
    bench.driver.ibclr(data);
    EXPECT_PRED1(IsWholeRecord, bench.Read(data, 7));
    if (eoi == EoiMode::kEveryRecord) {
      // The clear started the recorder afresh; the controller took its
      // record 1 whole, the program 3 bytes of it.
      EXPECT_EQ(bench.Read(data, 3), "R00");
      bench.driver.ibonl(data, 0);
      data = bench.driver.ibdev(0, 14, 0, kShortTimeout, 1, 0);
      EXPECT_EQ(bench.Read(data, 7), "R0002\r\n");
    }
    bench.driver.ibonl(data, 0);
    bench.driver.ibonl(command, 0);
  }
}

// Data bytes the controller would take for line ends, commands or escapes
// reach the instrument as they are, with no line end added.
TEST_F(DriverTest, WrittenBytesReachTheInstrumentUnchanged) {
  Bench bench(Options(EoiMode::kEveryRecord));
  const std::int32_t command = bench.driver.ibdev(0, 15, 0, 13, 1, 0);
  const std::string data = std::string("++ver\r\n\x1b+", 9) + std::string(1, '\0') + "N0";
  EXPECT_EQ(bench.driver.ibwrt(command, data.data(), static_cast<std::int32_t>(data.size())), kCmpl);
  EXPECT_EQ(bench.Current(), (Status{kCmpl, 0, static_cast<std::int32_t>(data.size())}));
  // A long message goes in several lines, each of them short enough for
  // what the controller keeps; EOI only with its last byte.
  const std::string longer(250, 'A');
  EXPECT_EQ(bench.driver.ibwrt(command, longer.data(), 250), kCmpl);
  bench.driver.ibonl(command, 0);
  std::vector<std::string> listened;
  for (const auto& line : bench.emulator.BusLog()) {
    if (line.rfind("listen", 0) == 0) listened.push_back(line);
  }
  ASSERT_GE(listened.size(), 2u);
  EXPECT_EQ(listened[0], "listen 15 2B2B7665720D0A1B2B004E30 EOI");
  std::string parts;
  for (std::size_t i = 1; i < listened.size(); ++i) {
    const bool last = i + 1 == listened.size();
    std::string part = listened[i].substr(std::string("listen 15 ").size());
    EXPECT_EQ(part.size() >= 4 && part.substr(part.size() - 4) == " EOI", last) << listened[i];
    if (last) part.resize(part.size() - 4);
    EXPECT_LE(part.size(), 2 * 56u) << "more in a line than an AR488 keeps";
    parts += part;
  }
  std::string hexA;
  for (int i = 0; i < 250; ++i) hexA += "41";
  EXPECT_EQ(parts, hexA);
}

// An Arduino restarts when its port opens, hears nothing for a while, then
// greets: the driver waits for it, and the greeting is not data.
TEST_F(DriverTest, WaitsForAControllerThatRestartsWhenItsPortOpens) {
  EmulatorOptions options = Options(EoiMode::kEveryRecord, EmulatorOptions::Port::kPseudoTerminal, Kind::kAr488);
  options.model.restartTime = std::chrono::milliseconds(700);
  Bench bench(options, prologix::StartupTimes{});
  ReferenceRecorder reference;
  const std::int32_t data = bench.driver.ibdev(0, 14, 0, kShortTimeout, 1, 0);
  ASSERT_GT(data, 0) << (bench.reported.empty() ? "" : bench.reported.front());
  std::string two = bench.Read(data, 7);
  two += bench.Read(data, 7);
  EXPECT_EQ(two, reference.Records(2));
  EXPECT_EQ(bench.emulator.counters().eepromWrites, 0);
  bench.driver.ibonl(data, 0);
}

struct NotAControllerCase {
  const char* name;
  Kind kind;
  const char* says;
};

class NotAController : public DriverTest, public ::testing::WithParamInterface<NotAControllerCase> {};

// A port with something else behind it fails the open, in one line that
// names the port; nothing is left open.
TEST_P(NotAController, OpeningFailsWithALineNamingThePort) {
  Bench bench(Options(EoiMode::kEveryRecord, EmulatorOptions::Port::kPseudoTerminal, GetParam().kind));
  EXPECT_EQ(bench.driver.ibdev(0, 14, 0, 11, 1, 0), -1);
  EXPECT_EQ(bench.Current(), (Status{kErr, gpib::kEdvr, 0}));
  ASSERT_EQ(bench.reported.size(), 1u);
  EXPECT_EQ(bench.reported[0].rfind(bench.emulator.Port() + GetParam().says, 0), 0u) << bench.reported[0];
  EXPECT_EQ(bench.driver.ActiveController(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Devices, NotAController,
                         ::testing::Values(NotAControllerCase{"Echo", Kind::kEcho, " answers \"++ver"},
                                           NotAControllerCase{"Mute", Kind::kMute, " does not answer ++ver"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The link fails in the middle of the samples: that read and every later
// call fail as a driver failure, at once, and the operator is told which
// port went; the next open starts afresh.
TEST_F(DriverTest, ALostLinkFailsTheCallsAndIsReported) {
  struct Case {
    EmulatorOptions::Port port;
    const char* says;
  };
  for (const Case& c :
       {Case{EmulatorOptions::Port::kTcp, "the connection to "}, Case{EmulatorOptions::Port::kPseudoTerminal, ""}}) {
    EmulatorOptions options = Options(EoiMode::kEveryRecord, c.port);
    options.dropAfterBytes = 100 * 7;
    Bench bench(options);
    const std::int32_t data = bench.driver.ibdev(0, 14, 0, kShortTimeout, 1, 0);
    char buffer[7];
    std::int32_t ibsta = kCmpl;
    int reads = 0;
    while ((ibsta & kErr) == 0 && reads < kRecords) {
      ibsta = bench.driver.ibrd(data, buffer, 7);
      ++reads;
    }
    EXPECT_EQ(bench.Current(), (Status{kErr, gpib::kEdvr, 0})) << "read " << reads;
    EXPECT_LE(reads, 102);
    ASSERT_EQ(bench.reported.size(), 1u);
    EXPECT_EQ(bench.reported[0].find(std::string(c.says) + bench.emulator.Port()), 0u) << bench.reported[0];
    EXPECT_EQ(bench.driver.ibonl(data, 0), kErr);
    EXPECT_EQ(bench.reported.size(), 1u) << "the same failure is told once";
  }
}

TEST_F(DriverTest, SerialPollTriggerAndWaitOnTheInstrument) {
  Bench bench(Options(EoiMode::kEveryRecord));
  const std::int32_t command = bench.driver.ibdev(0, 15, 0, 13, 1, 0);
  char poll = 'x';
  EXPECT_EQ(bench.driver.ibrsp(command, &poll), kCmpl);
  EXPECT_EQ(bench.Current(), (Status{kCmpl, 0, 1}));
  EXPECT_EQ(poll, 0);
  EXPECT_EQ(bench.driver.ibtrg(command), kCmpl);
  EXPECT_EQ(bench.driver.ibwait(command, 0), kCmpl);
  EXPECT_EQ(bench.driver.ibwait(command, 0x0800), kErr) << "there is no service request to wait for";
  EXPECT_EQ(bench.Current(), (Status{kErr, gpib::kEcap, 0}));
  EXPECT_EQ(bench.driver.ibclr(99), kErr);
  EXPECT_EQ(bench.Current(), (Status{kErr, gpib::kEdvr, 0}));
  bench.driver.ibonl(command, 0);
  const auto log = bench.emulator.BusLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "trigger 15"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "local 15"), log.end());
}

// Arguments a card's driver refuses; none of them opens the port.
TEST_F(DriverTest, RefusesWhatACardsDriverRefuses) {
  Bench bench(Options(EoiMode::kEveryRecord));
  struct Case {
    std::int32_t board, pad, sad, tmo, eos, iberr;
  };
  for (const Case& c :
       {Case{1, 14, 0, 11, 0, gpib::kEneb}, Case{0, 31, 0, 11, 0, gpib::kEarg}, Case{0, 14, 95, 11, 0, gpib::kEarg},
        Case{0, 14, 0, 18, 0, gpib::kEarg}, Case{0, 14, 0, 11, 0x140A, gpib::kEarg}}) {
    EXPECT_EQ(bench.driver.ibdev(c.board, c.pad, c.sad, c.tmo, 1, c.eos), -1);
    EXPECT_EQ(bench.Current(), (Status{kErr, c.iberr, 0}));
  }
  EXPECT_EQ(bench.emulator.Opens(), 0);
  const std::int32_t data = bench.driver.ibdev(0, 14, 0, 11, 1, 0);
  char buffer[1];
  EXPECT_EQ(bench.driver.ibrd(data, buffer, -1), kErr);
  EXPECT_EQ(bench.Current(), (Status{kErr, gpib::kEarg, 0}));
  EXPECT_EQ(bench.driver.ibrd(data, nullptr, 1), kErr);
  EXPECT_EQ(bench.driver.ibrsp(data, nullptr), kErr);
  bench.driver.ibonl(data, 0);
}

TEST(Escaping, PutsEscBeforeTheBytesTheControllerWouldInterpret) {
  struct Case {
    std::string data, sent;
  };
  const Case cases[] = {
      {"N0", "N0"},
      {"", ""},
      {"\r", "\x1b\r"},
      {"\n", "\x1b\n"},
      {"\x1b", "\x1b\x1b"},
      {"+", "\x1b+"},
      {"++ver", "\x1b+\x1b+ver"},
      {std::string("a\0b\xff", 4), std::string("a\0b\xff", 4)},
      // The manual's own example.
      {std::string("\x00\x01\x02\x0d\x03\x0a\x04\x1b\x05\x2b\x06", 11),
       std::string("\x00\x01\x02\x1b\x0d\x03\x1b\x0a\x04\x1b\x1b\x05\x1b\x2b\x06", 15)},
  };
  for (const Case& c : cases) EXPECT_EQ(prologix::EscapeData(c.data), c.sent);
}

// What the driver makes of a controller's answers: an AR488's own version
// wherever its owner made ++ver say something else, versions compared as
// numbers, and the noise of verbose mode and handshake flags taken off.
TEST(Firmware, VersionsAndAnswersAsTheControllerMeantThem) {
  struct VersionCase {
    const char* line;
    std::optional<std::string> version;
  };
  const VersionCase versions[] = {
      {"AR488 GPIB controller, ver. 0.53.04, 13/04/2025", "0.53.04"},
      {"AR488 GPIB controller, ver. 0.51.9, 01/01/2022", "0.51.9"},
      {"Prologix GPIB-USB Controller version 6.107", std::nullopt},
      {"GPIB-USB", std::nullopt},
      {"AR488 ready (controller).", std::nullopt},
  };
  for (const VersionCase& c : versions) EXPECT_EQ(prologix::Ar488VersionIn(c.line), c.version) << c.line;
  EXPECT_TRUE(prologix::VersionBefore("0.51.9", "0.51.26"));
  EXPECT_TRUE(prologix::VersionBefore("0.51.09", "0.51.26"));
  EXPECT_TRUE(prologix::VersionBefore("0.49.14", "0.51.26"));
  EXPECT_FALSE(prologix::VersionBefore("0.51.26", "0.51.26"));
  EXPECT_FALSE(prologix::VersionBefore("0.53.04", "0.51.26"));
  EXPECT_FALSE(prologix::VersionBefore("1.0", "0.51.26"));

  EXPECT_EQ(prologix::CleanedAnswer("> > AR488 GPIB controller, ver. 0.53.04\r"), "AR488 GPIB controller, ver. 0.53.04");
  EXPECT_EQ(prologix::CleanedAnswer("AR488~RDYGPIB-USB"), "GPIB-USB");
  EXPECT_EQ(prologix::CleanedAnswer("> "), "");
  for (const char* line : {"++ver", "> ++ver", "AR488 ready (controller).", "Unrecognized command", "> "}) {
    EXPECT_FALSE(prologix::CanBeVersionAnswer(prologix::CleanedAnswer(line))) << line;
  }
  EXPECT_TRUE(prologix::CanBeVersionAnswer("GPIB-USB"));
}

// Bytes read ahead are handed out by count, never across the end of a
// message, and an end whose byte was already handed out ends nothing more.
TEST(Received, ServesCountsAndStopsAtTheEndOfAMessage) {
  prologix::Received received;
  received.Append("+0102\r\n");
  received.MarkEnd();
  received.Append("+0");
  char buffer[16];
  const auto first = received.Take(buffer, 10);
  EXPECT_EQ(first.count, 7u);
  EXPECT_TRUE(first.end);
  EXPECT_EQ(std::string(buffer, 7), "+0102\r\n");
  const auto second = received.Take(buffer, 10);
  EXPECT_EQ(second.count, 2u);
  EXPECT_FALSE(second.end);
  received.MarkEnd();  // the EOI of "+0", too late for that read
  received.Append("99");
  EXPECT_FALSE(received.EndWithin(2));
  const auto third = received.Take(buffer, 2);
  EXPECT_EQ(third.count, 2u);
  EXPECT_FALSE(third.end);
}

TEST(TimeoutCodes, AreNiTimesAndCodeZeroGetsTheLongest) {
  using std::chrono::microseconds;
  struct Case {
    std::int32_t code;
    std::optional<microseconds> time;
  };
  const Case cases[] = {{0, microseconds(1'000'000'000)},
                        {1, microseconds(10)},
                        {5, microseconds(1000)},
                        {10, microseconds(300'000)},
                        {11, microseconds(1'000'000)},
                        {13, microseconds(10'000'000)},
                        {17, microseconds(1'000'000'000)},
                        {18, std::nullopt},
                        {-1, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(prologix::TimeoutOfCode(c.code), c.time) << "code " << c.code;
}

TEST(PortNames, TcpAddressOrSerialPort) {
  using Kind = prologix::Endpoint::Kind;
  struct Case {
    const char* text;
    Kind kind;
    const char* pathOrHost;
    std::uint16_t port;
  };
  const Case cases[] = {
      {"/dev/ttyUSB0", Kind::kSerial, "/dev/ttyUSB0", 0},
      {" /dev/serial/by-id/usb-Prologix_GPIB-USB-if00-port0 ", Kind::kSerial,
       "/dev/serial/by-id/usb-Prologix_GPIB-USB-if00-port0", 0},
      {"COM3", Kind::kSerial, "COM3", 0},
      {"\\\\.\\COM12", Kind::kSerial, "\\\\.\\COM12", 0},
      {"192.168.1.20:1234", Kind::kTcp, "192.168.1.20", 1234},
      {"gpib-lab:1234", Kind::kTcp, "gpib-lab", 1234},
      {"[::1]:1234", Kind::kTcp, "::1", 1234},
      {"/dev/odd:5", Kind::kSerial, "/dev/odd:5", 0},
      {"host:0", Kind::kSerial, "host:0", 0},
      {"host:70000", Kind::kSerial, "host:70000", 0},
  };
  for (const Case& c : cases) {
    const auto endpoint = prologix::ParseEndpoint(c.text);
    ASSERT_TRUE(endpoint) << c.text;
    EXPECT_EQ(endpoint->kind, c.kind) << c.text;
    EXPECT_EQ(c.kind == Kind::kTcp ? endpoint->host : endpoint->path, c.pathOrHost);
    EXPECT_EQ(endpoint->port, c.port) << c.text;
  }
  EXPECT_FALSE(prologix::ParseEndpoint("  "));
}

TEST(SettingsFile, PortAndBaudRateWithCommentsAndProblemsNamed) {
  const auto settings = prologix::ParseSettings(
      "# the adapter\n  port = /dev/ttyACM0   # an AR488\r\nbaud=57600\n\nspeed = 3\nport\nbaud = fast\n", "f.conf");
  EXPECT_EQ(settings.port, "/dev/ttyACM0");
  EXPECT_EQ(settings.baudRate, 57600);
  EXPECT_EQ(settings.problems,
            (std::vector<std::string>{"f.conf line 5: 'speed = 3' is not a setting (port = ..., baud = ...)",
                                      "f.conf line 6: expected name = value",
                                      "f.conf line 7: 'baud = fast' is not a setting (port = ..., baud = ...)"}));
  EXPECT_FALSE(prologix::ReadSettingsFile("/nonexistent/prologix.conf").port);
}

}  // namespace
