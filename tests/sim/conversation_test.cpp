// The conversation the program holds with the recorder: records, header,
// addresses and handles.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/sim/sim_library.h"

namespace simtest {
namespace {

constexpr Status kDone{kCmpl, 0, 0};

bool is_sample_record(const std::string& record) {
  if (record.size() != 7 || (record[0] != '+' && record[0] != '-')) return false;
  for (int i = 1; i < 5; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(record[i]))) return false;
  }
  return record.substr(5) == "\r\n";
}

TEST_F(SimTest, DefaultTransferServesSampleRecordsThenHeader) {
  SimLibrary sim;
  const std::int32_t data = sim.open_data();
  EXPECT_EQ(data, 1);
  EXPECT_EQ(sim.status(), kDone);
  EXPECT_EQ(sim.ibclr(data), kCmpl);

  std::vector<std::string> records;
  for (int k = 1; k <= 4096; ++k) {
    const Read read = sim.read(data, 7);
    ASSERT_EQ(read.status, (Status{kCmpl | kEnd, 0, 7})) << "read " << k;
    ASSERT_TRUE(is_sample_record(read.delivered())) << "read " << k << ": " << read.delivered();
    records.push_back(read.delivered());
  }
  // A damped sine of period 256 starting at zero: the quarter periods pin
  // down that read k carries sample k-1 and that the amplitude decays.
  EXPECT_EQ(records[0], "+0000\r\n");
  EXPECT_EQ(records[64], "+1896\r\n");
  EXPECT_EQ(records[192], "-1704\r\n");
  EXPECT_EQ(records[64 + 4 * 256], "+0808\r\n");

  const std::int32_t command = sim.open_command();
  EXPECT_EQ(command, 2);
  EXPECT_EQ(sim.ibclr(command), kCmpl);
  EXPECT_EQ(sim.ibwrt(command, "N0", 2), kCmpl);
  EXPECT_EQ(sim.status(), (Status{kCmpl, 0, 2}));

  std::string header;
  for (int i = 0; i < 27; ++i) {
    const Read read = sim.read(data, 1);
    ASSERT_EQ(read.status, (Status{kCmpl | kEnd, 0, 1})) << "header byte " << i + 1;
    header += read.delivered();
  }
  EXPECT_EQ(header, kDefaultHeader);
  const Read beyond = sim.read(data, 1);
  EXPECT_EQ(beyond.status, (Status{kCmpl | kEnd, 0, 1}));
  EXPECT_EQ(beyond.delivered(), "6") << "reads past the header repeat its last byte";

  for (const std::int32_t ud : {data, command}) EXPECT_EQ(sim.ibclr(ud), kCmpl);
  for (const std::int32_t ud : {data, command}) {
    EXPECT_EQ(sim.ibonl(ud, 0), kCmpl);
    EXPECT_EQ(sim.status(), kDone);
  }
}

TEST_F(SimTest, TwoChannelsInterleaveTheSineWithADifferentCosine) {
  SimLibrary sim;
  const Transfer one_channel = short_transfer(sim, 64);
  set_variable("GPIBSIM_CHANNELS", "2");
  const Transfer two_channels = short_transfer(sim, 2 * 65);

  for (std::size_t pair = 0; pair < 64; ++pair) {
    ASSERT_EQ(two_channels.records[2 * pair], one_channel.records[pair]) << "pair " << pair;
    ASSERT_TRUE(is_sample_record(two_channels.records[2 * pair + 1])) << "pair " << pair;
  }
  EXPECT_EQ(two_channels.records[1], "+1500\r\n") << "channel 2 starts at its amplitude";
  EXPECT_EQ(two_channels.records[2 * 64 + 1], "+0000\r\n") << "and crosses zero a quarter later";
}

TEST_F(SimTest, EachDataOpenStartsAConversationWithTheCurrentEnvironment) {
  SimLibrary sim;
  const Transfer first = short_transfer(sim, 3);
  ASSERT_EQ(first.header, kDefaultHeader);

  set_variable("GPIBSIM_HEADER", "220-0123+04562.0E 031.0E 06");
  set_variable("GPIBSIM_DATA_HANDLE", "0x10");
  const std::int32_t data = sim.open_data();
  EXPECT_EQ(data, 16);
  // Samples start over even though the last conversation ended in its
  // header.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(sim.read(data, 7).delivered(), first.records[k]);
  sim.request_header();
  EXPECT_EQ(sim.read(data, 27).delivered(), "220-0123+04562.0E 031.0E 06");
}

TEST_F(SimTest, OnlyExactlyN0OnTheCommandAddressSelectsTheHeader) {
  using namespace std::string_literals;
  const struct {
    bool to_command;
    std::string bytes;
    bool header;
  } cases[] = {
      {true, "N0", true},  {true, "N0\r\n", false}, {true, "N", false},
      {true, "n0", false}, {false, "N0", false},    {true, "\0N0"s, false},
  };
  SimLibrary sim;
  for (const auto& c : cases) {
    SCOPED_TRACE((c.to_command ? "command " : "data ") + c.bytes);
    const std::int32_t data = sim.open_data();
    const std::int32_t command = sim.open_command();
    const auto size = static_cast<std::int32_t>(c.bytes.size());
    EXPECT_EQ(sim.ibwrt(c.to_command ? command : data, c.bytes.data(), size), kCmpl);
    EXPECT_EQ(sim.status(), (Status{kCmpl, 0, size}));
    const std::string first = sim.read(data, 7).delivered();
    if (c.header) {
      EXPECT_EQ(first, std::string(kDefaultHeader, 7));
    } else {
      EXPECT_TRUE(is_sample_record(first)) << first;
    }
  }
}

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
    set_variable("GPIBSIM_HEADER", c.text);
    const std::int32_t data = sim.open_data();
    sim.request_header();
    // One read of several bytes serves them all at once.
    const Read read = sim.read(data, 27);
    EXPECT_EQ(read.status, (Status{kCmpl | kEnd, 0, 27}));
    EXPECT_EQ(read.delivered(), c.header);
  }
}

TEST_F(SimTest, CallsAreAcceptedOnlyOnOpenHandlesAndKnownAddresses) {
  set_variable("GPIBSIM_DATA_HANDLE", "16");
  set_variable("GPIBSIM_COMMAND_HANDLE", "3");
  SimLibrary sim;
  char poll = 'x';
  const struct {
    const char* call;
    std::int32_t (*run)(SimLibrary&, char&);
    std::int32_t returned;
    Status status;
  } steps[] = {
      {"ibrd before any ibdev",
       [](SimLibrary& s, char&) { return s.read(16, 7).status.ibsta; },
       kErr,
       {kErr, kEdvr, 0}},
      {"ibdev pad 14", [](SimLibrary& s, char&) { return s.open_data(); }, 16, kDone},
      {"ibdev pad 15", [](SimLibrary& s, char&) { return s.open_command(); }, 3, kDone},
      {"ibdev pad 16", [](SimLibrary& s, char&) { return s.ibdev(0, 16, 0, 11, 1, 0); }, -1, {kErr, kEarg, 0}},
      {"ibdev board 1", [](SimLibrary& s, char&) { return s.ibdev(1, 14, 0, 11, 1, 0); }, -1, {kErr, kEneb, 0}},
      {"ibclr default handle", [](SimLibrary& s, char&) { return s.ibclr(1); }, kErr, {kErr, kEdvr, 0}},
      {"ibrd command address",
       [](SimLibrary& s, char&) { return s.read(3, 7).status.ibsta; },
       kErr | kTmo | kCmpl,
       {kErr | kTmo | kCmpl, kEabo, 0}},
      {"ibrd zero count",
       [](SimLibrary& s, char&) { return s.read(16, 0).status.ibsta; },
       kCmpl | kEnd,
       {kCmpl | kEnd, 0, 0}},
      {"ibrd negative count", [](SimLibrary& s, char&) { return s.ibrd(16, nullptr, -1); }, kErr, {kErr, kEarg, 0}},
      {"ibwrt to data address", [](SimLibrary& s, char&) { return s.ibwrt(16, "N0", 2); }, kCmpl, {kCmpl, 0, 2}},
      {"ibrsp", [](SimLibrary& s, char& p) { return s.ibrsp(16, &p); }, kCmpl, {kCmpl, 0, 1}},
      {"ibtrg", [](SimLibrary& s, char&) { return s.ibtrg(16); }, kCmpl, kDone},
      {"ibwait", [](SimLibrary& s, char&) { return s.ibwait(3, 0); }, kCmpl, kDone},
      {"ibonl data", [](SimLibrary& s, char&) { return s.ibonl(16, 0); }, kCmpl, kDone},
      {"ibrd after ibonl", [](SimLibrary& s, char&) { return s.read(16, 7).status.ibsta; }, kErr, {kErr, kEdvr, 0}},
      {"ibonl again", [](SimLibrary& s, char&) { return s.ibonl(16, 0); }, kErr, {kErr, kEdvr, 0}},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(step.run(sim, poll), step.returned) << step.call;
    EXPECT_EQ(sim.status(), step.status) << step.call;
  }
  EXPECT_EQ(poll, '\0') << "the recorder never requests service";
}

TEST_F(SimTest, NegativeDataHandleFailsTheOpenWithTheConfiguredError) {
  const struct {
    const char* handle;
    const char* iberr;
    std::int32_t returned;
    std::int32_t expected_iberr;
  } cases[] = {
      {"-1", nullptr, -1, kEdvr},
      {"-7", "0x0E", -7, 14},
  };
  SimLibrary sim;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handle);
    unsetenv("GPIBSIM_DATA_HANDLE");
    // Leave other numbers in all three variables first, so that the
    // failed open has to set each of them.
    set_variable("GPIBSIM_FAIL_READ", "1");
    set_variable("GPIBSIM_FAIL_IBERR", "9");
    set_variable("GPIBSIM_FAIL_IBCNT", "5");
    sim.read(sim.open_data(), 7);
    ASSERT_EQ(sim.status(), (Status{0xC100, 9, 5}));

    set_variable("GPIBSIM_DATA_HANDLE", c.handle);
    if (c.iberr != nullptr) set_variable("GPIBSIM_IBDEV_IBERR", c.iberr);
    EXPECT_EQ(sim.open_data(), c.returned);
    EXPECT_EQ(sim.status(), (Status{kErr, c.expected_iberr, 0}));
    // The program still takes the failed handle offline.
    EXPECT_EQ(sim.ibonl(c.returned, 0), kErr);
  }
}

}  // namespace
}  // namespace simtest
