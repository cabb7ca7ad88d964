// The conversation the program holds with the recorder: records, header,
// addresses and handles.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/sim/sim_library.h"

namespace gpibsim::test {
namespace {

constexpr Status kDone{kCmpl, 0, 0};

// A sample record is exactly seven bytes: a sign, four digits, then CR LF, as in "+1896\r\n".
bool IsSampleRecord(const std::string& record) {
  if (record.size() != 7 || (record[0] != '+' && record[0] != '-')) return false;
  for (int i = 1; i < 5; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(record[i]))) return false;
  }
  return record.substr(5) == "\r\n";
}

// The first ibdev gives handle 1. Each of 4096 seven-byte reads returns one whole record with END,
// and after exactly "N0" on the command address, the data address serves the header.
TEST_F(SimTest, DefaultTransferServesSampleRecordsThenHeader) {
  SimLibrary sim;
  const std::int32_t data = sim.OpenData();
  EXPECT_EQ(data, 1);
  EXPECT_EQ(sim.LastStatus(), kDone);
  EXPECT_EQ(sim.ibclr(data), kCmpl);

  std::vector<std::string> records;
  // Records are read one per call with k counting from 1, so records[k-1] holds read k.
  for (int k = 1; k <= 4096; ++k) {
    const Read read = sim.ReadFrom(data, 7);
    ASSERT_EQ(read.status, (Status{kCmpl | kEnd, 0, 7})) << "read " << k;
    ASSERT_TRUE(IsSampleRecord(read.Delivered())) << "read " << k << ": " << read.Delivered();
    records.push_back(read.Delivered());
  }
  // A damped sine of period 256 starting at zero: the quarter periods pin
  // down that read k carries sample k-1 and that the amplitude decays.
  EXPECT_EQ(records[0], "+0000\r\n");
  EXPECT_EQ(records[64], "+1896\r\n");
  EXPECT_EQ(records[192], "-1704\r\n");
  EXPECT_EQ(records[64 + 4 * 256], "+0808\r\n");

  // The command address gets the next handle, 2.
  const std::int32_t command = sim.OpenCommand();
  EXPECT_EQ(command, 2);
  EXPECT_EQ(sim.ibclr(command), kCmpl);
  EXPECT_EQ(sim.ibwrt(command, "N0", 2), kCmpl);
  EXPECT_EQ(sim.LastStatus(), (Status{kCmpl, 0, 2}));

  std::string header;
  // Each one-byte header read also comes back with END set.
  for (int i = 0; i < 27; ++i) {
    const Read read = sim.ReadFrom(data, 1);
    ASSERT_EQ(read.status, (Status{kCmpl | kEnd, 0, 1})) << "header byte " << i + 1;
    header += read.Delivered();
  }
  EXPECT_EQ(header, kDefaultHeaderText);
  const Read beyond = sim.ReadFrom(data, 1);
  EXPECT_EQ(beyond.status, (Status{kCmpl | kEnd, 0, 1}));
  EXPECT_EQ(beyond.Delivered(), "6") << "reads past the header repeat its last byte";

  // Clearing and taking both handles offline succeeds, and each ibonl leaves the status at kDone.
  for (const std::int32_t ud : {data, command}) EXPECT_EQ(sim.ibclr(ud), kCmpl);
  for (const std::int32_t ud : {data, command}) {
    EXPECT_EQ(sim.ibonl(ud, 0), kCmpl);
    EXPECT_EQ(sim.LastStatus(), kDone);
  }
}

TEST_F(SimTest, TwoChannelsInterleaveTheSineWithADifferentCosine) {
  SimLibrary sim;
  const Transfer oneChannel = ShortTransfer(sim, 64);
  SetVariable("GPIBSIM_CHANNELS", "2");
  // 2 * 65 records put channel 2's record 64 at index 129, inside the transfer, while the even
  // indices 0 to 126 pair with the one-channel records.
  const Transfer twoChannels = ShortTransfer(sim, 2 * 65);

  for (std::size_t pair = 0; pair < 64; ++pair) {
    ASSERT_EQ(twoChannels.records[2 * pair], oneChannel.records[pair]) << "pair " << pair;
    ASSERT_TRUE(IsSampleRecord(twoChannels.records[2 * pair + 1])) << "pair " << pair;
  }
  EXPECT_EQ(twoChannels.records[1], "+1500\r\n") << "channel 2 starts at its amplitude";
  EXPECT_EQ(twoChannels.records[2 * 64 + 1], "+0000\r\n") << "and crosses zero a quarter later";
}

// A later OpenData reads the GPIBSIM_ variables again and restarts the samples.
TEST_F(SimTest, EachDataOpenStartsAConversationWithTheCurrentEnvironment) {
  SimLibrary sim;
  const Transfer first = ShortTransfer(sim, 3);
  ASSERT_EQ(first.header, kDefaultHeaderText);

  SetVariable("GPIBSIM_HEADER", "220-0123+04562.0E 031.0E 06");
  SetVariable("GPIBSIM_DATA_HANDLE", "0x10");
  const std::int32_t data = sim.OpenData();
  // "0x10" is accepted as hexadecimal and gives handle 16.
  EXPECT_EQ(data, 16);
  // Samples start over even though the last conversation ended in its
  // header.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(sim.ReadFrom(data, 7).Delivered(), first.records[k]);
  sim.RequestHeader();
  EXPECT_EQ(sim.ReadFrom(data, 27).Delivered(), "220-0123+04562.0E 031.0E 06");
}

// Only the two bytes N and 0 sent to the command address select the header. A terminator,
// lowercase, a single N, a leading NUL, or the data address all leave the next read a sample.
TEST_F(SimTest, OnlyExactlyN0OnTheCommandAddressSelectsTheHeader) {
  using namespace std::string_literals;
  const struct {
    bool toCommand;
    std::string bytes;
    bool header;
  } cases[] = {
      {true, "N0", true},  {true, "N0\r\n", false}, {true, "N", false},
      {true, "n0", false}, {false, "N0", false},    {true, "\0N0"s, false},
  };
  SimLibrary sim;
  for (const auto& c : cases) {
    SCOPED_TRACE((c.toCommand ? "command " : "data ") + c.bytes);
    // Each case opens the data address again, which starts a new conversation, so a header
    // selected by an earlier case does not carry over.
    const std::int32_t data = sim.OpenData();
    const std::int32_t command = sim.OpenCommand();
    const auto size = static_cast<std::int32_t>(c.bytes.size());
    EXPECT_EQ(sim.ibwrt(c.toCommand ? command : data, c.bytes.data(), size), kCmpl);
    EXPECT_EQ(sim.LastStatus(), (Status{kCmpl, 0, size}));
    const std::string first = sim.ReadFrom(data, 7).Delivered();
    if (c.header) {
      // Reading 7 bytes of the header gives its first 7 bytes.
      EXPECT_EQ(first, std::string(kDefaultHeaderText, 7));
    } else {
      EXPECT_TRUE(IsSampleRecord(first)) << first;
    }
  }
}

// Two-digit \x escapes in either case become single bytes, and a doubled backslash becomes one
// backslash. The result is padded with spaces or cut to 27 bytes.
TEST_F(SimTest, HeaderTextTakesEscapesAndIsFittedTo27Bytes) {
  using namespace std::string_literals;
  const struct {
    const char* text;
    std::string header;
  } cases[] = {
      {"110+0000+00002.0E 031.0E 06", "110+0000+00002.0E 031.0E 06"},
      {"\\x00\\xff\\x0D1", "\0\xff\r1"s + std::string(23, ' ')},
      {"a\\\\x41", "a\\x41" + std::string(22, ' ')},
      {"123456789012345678901234567890", "123456789012345678901234567"},
  };
  SimLibrary sim;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SetVariable("GPIBSIM_HEADER", c.text);
    const std::int32_t data = sim.OpenData();
    sim.RequestHeader();
    // One read of several bytes serves them all at once.
    const Read read = sim.ReadFrom(data, 27);
    EXPECT_EQ(read.status, (Status{kCmpl | kEnd, 0, 27}));
    EXPECT_EQ(read.Delivered(), c.header);
  }
}

// The steps run in order on one SimLibrary and depend on each other. Handles come from the
// variables, so handle 1 is no longer valid; pad 16 and board 1 are refused with different errors;
// and a handle fails again once it is offline.
TEST_F(SimTest, CallsAreAcceptedOnlyOnOpenHandlesAndKnownAddresses) {
  SetVariable("GPIBSIM_DATA_HANDLE", "16");
  SetVariable("GPIBSIM_COMMAND_HANDLE", "3");
  SimLibrary sim;
  // poll starts as 'x', so the final check proves that ibrsp wrote a zero byte.
  char poll = 'x';
  const struct {
    const char* call;
    std::int32_t (*run)(SimLibrary&, char&);
    std::int32_t returned;
    Status status;
  } steps[] = {
      {"ibrd before any ibdev",
       [](SimLibrary& s, char&) { return s.ReadFrom(16, 7).status.ibsta; },
       kErr,
       {kErr, kEdvr, 0}},
      {"ibdev pad 14", [](SimLibrary& s, char&) { return s.OpenData(); }, 16, kDone},
      {"ibdev pad 15", [](SimLibrary& s, char&) { return s.OpenCommand(); }, 3, kDone},
      {"ibdev pad 16", [](SimLibrary& s, char&) { return s.ibdev(0, 16, 0, 11, 1, 0); }, -1, {kErr, kEarg, 0}},
      {"ibdev board 1", [](SimLibrary& s, char&) { return s.ibdev(1, 14, 0, 11, 1, 0); }, -1, {kErr, kEneb, 0}},
      {"ibclr default handle", [](SimLibrary& s, char&) { return s.ibclr(1); }, kErr, {kErr, kEdvr, 0}},
      {"ibrd command address",
       [](SimLibrary& s, char&) { return s.ReadFrom(3, 7).status.ibsta; },
       kErr | kTmo | kCmpl,
       {kErr | kTmo | kCmpl, kEabo, 0}},
      {"ibrd zero count",
       [](SimLibrary& s, char&) { return s.ReadFrom(16, 0).status.ibsta; },
       kCmpl | kEnd,
       {kCmpl | kEnd, 0, 0}},
      {"ibrd negative count", [](SimLibrary& s, char&) { return s.ibrd(16, nullptr, -1); }, kErr, {kErr, kEarg, 0}},
      {"ibwrt to data address", [](SimLibrary& s, char&) { return s.ibwrt(16, "N0", 2); }, kCmpl, {kCmpl, 0, 2}},
      {"ibrsp", [](SimLibrary& s, char& p) { return s.ibrsp(16, &p); }, kCmpl, {kCmpl, 0, 1}},
      {"ibtrg", [](SimLibrary& s, char&) { return s.ibtrg(16); }, kCmpl, kDone},
      {"ibwait", [](SimLibrary& s, char&) { return s.ibwait(3, 0); }, kCmpl, kDone},
      {"ibonl data", [](SimLibrary& s, char&) { return s.ibonl(16, 0); }, kCmpl, kDone},
      {"ibrd after ibonl", [](SimLibrary& s, char&) { return s.ReadFrom(16, 7).status.ibsta; }, kErr, {kErr, kEdvr, 0}},
      {"ibonl again", [](SimLibrary& s, char&) { return s.ibonl(16, 0); }, kErr, {kErr, kEdvr, 0}},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(step.run(sim, poll), step.returned) << step.call;
    EXPECT_EQ(sim.LastStatus(), step.status) << step.call;
  }
  EXPECT_EQ(poll, '\0') << "the recorder never requests service";
}

// A negative GPIBSIM_DATA_HANDLE makes OpenData return that number with kErr. The error code comes
// from GPIBSIM_IBDEV_IBERR when it is set, and otherwise is kEdvr.
TEST_F(SimTest, NegativeDataHandleFailsTheOpenWithTheConfiguredError) {
  const struct {
    const char* handle;
    const char* iberr;
    std::int32_t returned;
    std::int32_t expectedIberr;
  } cases[] = {
      {"-1", nullptr, -1, kEdvr},
      {"-7", "0x0E", -7, 14},
  };
  SimLibrary sim;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handle);
    // Unsetting the handle lets the priming open below succeed, even after the first case has left
    // "-1" behind.
    unsetenv("GPIBSIM_DATA_HANDLE");
    // Leave other numbers in all three variables first, so that the
    // failed open has to set each of them.
    SetVariable("GPIBSIM_FAIL_READ", "1");
    SetVariable("GPIBSIM_FAIL_IBERR", "9");
    SetVariable("GPIBSIM_FAIL_IBCNT", "5");
    // The failing read leaves iberr 9 and ibcnt 5 in the status.
    sim.ReadFrom(sim.OpenData(), 7);
    ASSERT_EQ(sim.LastStatus(), (Status{0xC100, 9, 5}));

    SetVariable("GPIBSIM_DATA_HANDLE", c.handle);
    if (c.iberr != nullptr) SetVariable("GPIBSIM_IBDEV_IBERR", c.iberr);
    EXPECT_EQ(sim.OpenData(), c.returned);
    EXPECT_EQ(sim.LastStatus(), (Status{kErr, c.expectedIberr, 0}));
    // The program still takes the failed handle offline.
    EXPECT_EQ(sim.ibonl(c.returned, 0), kErr);
  }
}

}  // namespace
}  // namespace gpibsim::test
