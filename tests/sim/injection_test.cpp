// What tests of the program ask the simulated recorder for: odd record
// bytes, other waveforms, short and failing reads, and settings it cannot
// use.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sim/sim_library.h"

namespace simtest {
namespace {

using namespace std::string_literals;

std::vector<std::string> sample_reads(SimLibrary& sim, int count) {
  const std::int32_t data = sim.open_data();
  std::vector<std::string> records;
  for (int k = 0; k < count; ++k) records.push_back(sim.read(data, 7).delivered());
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
  set_variable("GPIBSIM_WAVEFORM", file("waveform.txt", "1 2 3").string());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_variable("GPIBSIM_RECORDS", file("records.bin", c.bytes).string());
    EXPECT_EQ(sample_reads(sim, 4), c.records);
  }
}

TEST_F(SimTest, WaveformFileValuesAreClampedAndRepeat) {
  set_variable("GPIBSIM_WAVEFORM", file("waveform.txt", "12 -5\n 99999\t-123456\r\n0102 0\n").string());
  SimLibrary sim;
  EXPECT_EQ(sample_reads(sim, 7), (std::vector<std::string>{"+0012\r\n", "-0005\r\n", "+9999\r\n", "-9999\r\n",
                                                            "+0102\r\n", "+0000\r\n", "+0012\r\n"}));
}

TEST_F(SimTest, ShortReadsDeliverOnlyTheFirstBytesOfTheirRecord) {
  SimLibrary sim;
  const std::vector<std::string> full = sample_reads(sim, 6);

  set_variable("GPIBSIM_SHORT_READS", "2:3,4:0,5:7");
  const std::int32_t data = sim.open_data();
  const std::size_t lengths[] = {7, 3, 7, 0, 7, 7};
  for (std::size_t k = 0; k < 6; ++k) {
    SCOPED_TRACE("read " + std::to_string(k + 1));
    const Read read = sim.read(data, 7);
    const auto n = static_cast<std::int32_t>(lengths[k]);
    EXPECT_EQ(read.status, (Status{kCmpl | kEnd, 0, n}));
    EXPECT_EQ(read.delivered(), full[k].substr(0, lengths[k]));
    EXPECT_TRUE(read.unwritten_from(lengths[k]));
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
  const std::vector<std::string> full = sample_reads(sim, 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ibsta ? c.ibsta : "defaults");
    set_variable("GPIBSIM_FAIL_READ", "0x3");
    for (const auto& [name, value] :
         {std::pair{"GPIBSIM_FAIL_IBSTA", c.ibsta}, std::pair{"GPIBSIM_FAIL_IBERR", c.iberr},
          std::pair{"GPIBSIM_FAIL_IBCNT", c.ibcnt}}) {
      if (value != nullptr) set_variable(name, value);
    }
    const std::int32_t data = sim.open_data();
    for (int k = 0; k < 2; ++k) EXPECT_EQ(sim.read(data, 7).delivered(), full[k]);
    const Read failed = sim.read(data, 7);
    EXPECT_EQ(failed.status, c.status);
    EXPECT_TRUE(failed.unwritten_from(0)) << "a failed read must leave the buffer alone";
    // The failed read used up its record.
    EXPECT_EQ(sim.read(data, 7).delivered(), full[3]);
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
    set_variable("GPIBSIM_FAIL_HEADER_READ", c.failing);
    if (c.ibsta != nullptr) set_variable("GPIBSIM_FAIL_IBSTA", c.ibsta);
    if (c.ibcnt != nullptr) set_variable("GPIBSIM_FAIL_IBCNT", c.ibcnt);
    const std::int32_t data = sim.open_data();
    // Sample reads do not count: only those after the header command.
    for (int k = 0; k < 30; ++k) ASSERT_EQ(sim.read(data, 7).status.ibcnt, 7);
    sim.request_header();
    std::string header;
    const int failing = std::stoi(c.failing);
    for (int k = 1; k <= 28; ++k) {
      const Read read = sim.read(data, 1);
      if (k == failing) {
        EXPECT_EQ(read.status, c.status);
        EXPECT_TRUE(read.unwritten_from(0)) << "a failed read must leave the buffer alone";
      } else {
        EXPECT_EQ(read.status, (Status{kCmpl | kEnd, 0, 1})) << "read " << k;
        header += read.delivered();
      }
    }
    // The failed read did not use up a byte: the rest came in order.
    EXPECT_EQ(header, kDefaultHeader);
    for (const char* name : {"GPIBSIM_FAIL_HEADER_READ", "GPIBSIM_FAIL_IBSTA", "GPIBSIM_FAIL_IBCNT"}) unsetenv(name);
  }
}

TEST_F(SimTest, UnusableSettingsAreReportedAndFallBackToTheirDefaults) {
  const std::string missing = path("missing.bin").string();
  const std::string tiny = file("tiny.bin", "+0001\r").string();
  const std::string words = file("words.txt", "12 x 5").string();
  const std::string empty = file("empty.txt", " \n").string();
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
      {"GPIBSIM_LOG", path("no-such-folder/bus.log").string()},
  };
  SimLibrary sim;
  const Transfer defaults = short_transfer(sim, 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    set_variable(c.name, c.value);
    testing::internal::CaptureStderr();
    const Transfer transfer = short_transfer(sim, 4);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(transfer, defaults);
    EXPECT_EQ(errors.rfind("gpibsim: ", 0), 0u) << errors;
    EXPECT_NE(errors.find(c.name), std::string::npos) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
    unsetenv(c.name);
  }

  // Only the unusable setting falls back; the others still count.
  set_variable("GPIBSIM_FAIL_READ", "abc");
  set_variable("GPIBSIM_HEADER", "220");
  testing::internal::CaptureStderr();
  const Transfer mixed = short_transfer(sim, 4);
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
      EXPECT_EQ(sim.symbol(name) != nullptr, expected) << name;
    }
    EXPECT_EQ(short_transfer(sim, 1).header, kDefaultHeader);
  }
}

}  // namespace
}  // namespace simtest
