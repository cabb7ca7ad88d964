// What tests of the program ask the simulated recorder for: odd record
// bytes, other waveforms, short and failing reads, and settings it cannot
// use.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sim/sim_library.h"

namespace gpibsim::test {
namespace {

using namespace std::string_literals;

std::vector<std::string> sampleReads(SimLibrary& sim, int count) {
  const std::int32_t data = sim.OpenData();
  std::vector<std::string> records;
  for (int k = 0; k < count; ++k) records.push_back(sim.ReadFrom(data, 7).Delivered());
  return records;
}

TEST_F(SimTest, RecordFileIsServedByteForByteAsACyclicStream) {
  const std::string odd = "\0\xff  \r\n\x7f"s;
  const std::string plain = "+0102\r\n";
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> records;
  } cases[] = {
      {"two records", odd + plain, {odd, plain, odd, plain}},
      {"ten bytes",
       odd + "abc",
       {odd, "abc\0\xff  "s,
        "\r\n\x7f"
        "abc\0"s,
        "\xff  \r\n\x7f"
        "a"s}},
  };
  SimLibrary sim;
  // The record file wins over a waveform file.
  SetVariable("GPIBSIM_WAVEFORM", File("waveform.txt", "1 2 3").string());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetVariable("GPIBSIM_RECORDS", File("records.bin", c.bytes).string());
    EXPECT_EQ(sampleReads(sim, 4), c.records);
  }
}

TEST_F(SimTest, WaveformFileValuesAreClampedAndRepeat) {
  SetVariable("GPIBSIM_WAVEFORM", File("waveform.txt", "12 -5\n 99999\t-123456\r\n0102 0\n").string());
  SimLibrary sim;
  EXPECT_EQ(sampleReads(sim, 7), (std::vector<std::string>{"+0012\r\n", "-0005\r\n", "+9999\r\n", "-9999\r\n",
                                                            "+0102\r\n", "+0000\r\n", "+0012\r\n"}));
}

TEST_F(SimTest, ShortReadsDeliverOnlyTheFirstBytesOfTheirRecord) {
  SimLibrary sim;
  const std::vector<std::string> full = sampleReads(sim, 6);

  SetVariable("GPIBSIM_SHORT_READS", "2:3,4:0,5:7");
  const std::int32_t data = sim.OpenData();
  const std::size_t lengths[] = {7, 3, 7, 0, 7, 7};
  for (std::size_t k = 0; k < 6; ++k) {
    SCOPED_TRACE("read " + std::to_string(k + 1));
    const Read read = sim.ReadFrom(data, 7);
    const auto n = static_cast<std::int32_t>(lengths[k]);
    EXPECT_EQ(read.status, (Status{kCmpl | kEnd, 0, n}));
    EXPECT_EQ(read.Delivered(), full[k].substr(0, lengths[k]));
    EXPECT_TRUE(read.UnwrittenFrom(lengths[k]));
  }
}

TEST_F(SimTest, FailingReadWritesNothingAndReportsTheConfiguredStatus) {
  const struct {
    const char* ibsta;
    const char* iberr;
    const char* ibcnt;
    Status status;
  } cases[] = {
      {nullptr, nullptr, nullptr, {0xC100, kEabo, 0}},
      {"0x18000", "0x1F", "3", {0x18000, 31, 3}},
      {"-1", "-2", "-3", {-1, -2, -3}},
      {"0xFFFFFFFF", "010", "0", {-1, 8, 0}},
      // Without the ERR bit the read just brings nothing; the program has
      // to look at bit 15 alone.
      {"0x4100", nullptr, nullptr, {0x4100, kEabo, 0}},
  };
  SimLibrary sim;
  const std::vector<std::string> full = sampleReads(sim, 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ibsta ? c.ibsta : "defaults");
    SetVariable("GPIBSIM_FAIL_READ", "0x3");
    for (const auto& [name, value] :
         {std::pair{"GPIBSIM_FAIL_IBSTA", c.ibsta}, std::pair{"GPIBSIM_FAIL_IBERR", c.iberr},
          std::pair{"GPIBSIM_FAIL_IBCNT", c.ibcnt}}) {
      if (value != nullptr) SetVariable(name, value);
    }
    const std::int32_t data = sim.OpenData();
    for (int k = 0; k < 2; ++k) EXPECT_EQ(sim.ReadFrom(data, 7).Delivered(), full[k]);
    const Read failed = sim.ReadFrom(data, 7);
    EXPECT_EQ(failed.status, c.status);
    EXPECT_TRUE(failed.UnwrittenFrom(0)) << "a failed read must leave the buffer alone";
    // The failed read used up its record.
    EXPECT_EQ(sim.ReadFrom(data, 7).Delivered(), full[3]);
    for (const char* name : {"GPIBSIM_FAIL_IBSTA", "GPIBSIM_FAIL_IBERR", "GPIBSIM_FAIL_IBCNT"}) {
      unsetenv(name);
    }
  }
}

TEST_F(SimTest, FailingHeaderReadWritesNothingAndReportsTheConfiguredStatus) {
  const struct {
    const char* failing;
    const char* ibsta;
    const char* ibcnt;
    Status status;
  } cases[] = {
      {"1", nullptr, nullptr, {0xC100, kEabo, 0}},
      {"5", "0x2100", "0", {0x2100, kEabo, 0}},  // nothing delivered, and no ERR
      {"27", "0x8000", "-1", {0x8000, kEabo, -1}},
  };
  SimLibrary sim;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    SetVariable("GPIBSIM_FAIL_HEADER_READ", c.failing);
    if (c.ibsta != nullptr) SetVariable("GPIBSIM_FAIL_IBSTA", c.ibsta);
    if (c.ibcnt != nullptr) SetVariable("GPIBSIM_FAIL_IBCNT", c.ibcnt);
    const std::int32_t data = sim.OpenData();
    // Sample reads do not count: only those after the header command.
    for (int k = 0; k < 30; ++k) ASSERT_EQ(sim.ReadFrom(data, 7).status.ibcnt, 7);
    sim.RequestHeader();
    std::string header;
    const int failing = std::stoi(c.failing);
    for (int k = 1; k <= 28; ++k) {
      const Read read = sim.ReadFrom(data, 1);
      if (k == failing) {
        EXPECT_EQ(read.status, c.status);
        EXPECT_TRUE(read.UnwrittenFrom(0)) << "a failed read must leave the buffer alone";
      } else {
        EXPECT_EQ(read.status, (Status{kCmpl | kEnd, 0, 1})) << "read " << k;
        header += read.Delivered();
      }
    }
    // The failed read did not use up a byte: the rest came in order.
    EXPECT_EQ(header, kDefaultHeaderText);
    for (const char* name : {"GPIBSIM_FAIL_HEADER_READ", "GPIBSIM_FAIL_IBSTA", "GPIBSIM_FAIL_IBCNT"}) unsetenv(name);
  }
}

TEST_F(SimTest, UnusableSettingsAreReportedAndFallBackToTheirDefaults) {
  const std::string missing = Path("missing.bin").string();
  const std::string tiny = File("tiny.bin", "+0001\r").string();
  const std::string words = File("words.txt", "12 x 5").string();
  const std::string empty = File("empty.txt", " \n").string();
  const struct {
    const char* name;
    std::string value;
  } cases[] = {
      {"GPIBSIM_CHANNELS", "3"},
      {"GPIBSIM_RECORDS", missing},
      {"GPIBSIM_RECORDS", tiny},
      {"GPIBSIM_WAVEFORM", missing},
      {"GPIBSIM_WAVEFORM", words},
      {"GPIBSIM_WAVEFORM", empty},
      {"GPIBSIM_HEADER", "110\\q"},
      {"GPIBSIM_HEADER", "110\\x4"},
      {"GPIBSIM_DATA_HANDLE", "0x100000000"},
      {"GPIBSIM_DATA_HANDLE", "12abc"},
      {"GPIBSIM_DATA_HANDLE", "2"},
      {"GPIBSIM_FAIL_READ", "abc"},
      {"GPIBSIM_FAIL_READ", "0"},
      {"GPIBSIM_FAIL_HEADER_READ", "-1"},
      {"GPIBSIM_SHORT_READS", "2:8"},
      {"GPIBSIM_SHORT_READS", "2"},
      {"GPIBSIM_SHORT_READS", "0:3"},
      {"GPIBSIM_LATENCY_US", "-5"},
      {"GPIBSIM_LOG", Path("no-such-folder/bus.log").string()},
  };
  SimLibrary sim;
  const Transfer defaults = ShortTransfer(sim, 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    SetVariable(c.name, c.value);
    testing::internal::CaptureStderr();
    const Transfer transfer = ShortTransfer(sim, 4);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(transfer, defaults);
    EXPECT_EQ(errors.rfind("gpibsim: ", 0), 0u) << errors;
    EXPECT_NE(errors.find(c.name), std::string::npos) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
    unsetenv(c.name);
  }

  // Only the unusable setting falls back; the others still count.
  SetVariable("GPIBSIM_FAIL_READ", "abc");
  SetVariable("GPIBSIM_HEADER", "220");
  testing::internal::CaptureStderr();
  const Transfer mixed = ShortTransfer(sim, 4);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(mixed.records, defaults.records);
  EXPECT_EQ(mixed.header, "220" + std::string(24, ' '));
}

TEST_F(SimTest, VariantsLackExactlyOneOfTheUnusedEntries) {
  const struct {
    const char* path;
    const char* missing;
  } variants[] = {
      {GPIBSIM_LIBRARY_NO_IBWAIT, "ibwait"},
      {GPIBSIM_LIBRARY_NO_IBRSP, "ibrsp"},
      {GPIBSIM_LIBRARY_NO_IBTRG, "ibtrg"},
  };
  for (const auto& variant : variants) {
    SCOPED_TRACE(variant.path);
    SimLibrary sim(variant.path);
    for (const char* name : {"ibwait", "ibrsp", "ibtrg"}) {
      const bool expected = std::string(name) != variant.missing;
      EXPECT_EQ(sim.Symbol(name) != nullptr, expected) << name;
    }
    EXPECT_EQ(ShortTransfer(sim, 1).header, kDefaultHeaderText);
  }
}

}  // namespace
}  // namespace gpibsim::test
