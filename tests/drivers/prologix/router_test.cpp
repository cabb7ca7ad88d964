// Where the bytes from a controller go, without a controller: a read's data
// up to its EOT byte, the fence's answer however the link cuts it, answer
// lines ended by CR, LF or CR LF.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "drivers/prologix/router.h"

namespace {

using prologix::Address;
using prologix::Clock;
using prologix::Router;
using std::chrono::milliseconds;

const Address kData{14, 0};
constexpr const char* kAnswer = "Prologix GPIB-USB Controller version 6.107";

struct ReadCase {
  const char* name;
  const char* lineEnd;
  bool fenceAsked;
  std::vector<std::string> chunks;  // as the link brought them
  std::string data;                 // what the read got
  bool end;                         // with EOI
  bool readEnded;
  bool fenceTaken;
};

std::string Fence(const char* lineEnd) { return std::string(kAnswer) + lineEnd; }

class OneRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(OneRead, TakesItsBytesAndNoMore) {
  const ReadCase& c = GetParam();
  Router router;
  router.SetFence(kAnswer, c.lineEnd);
  const auto now = Clock::now();
  router.ReadAsked(kData, milliseconds(1000), now);
  if (c.fenceAsked) router.FenceAsked();
  for (const std::string& chunk : c.chunks) router.Add(chunk, now);
  EXPECT_EQ(router.TakeEndedReads(), c.readEnded ? 1 : 0);
  EXPECT_EQ(router.Reading(), !c.readEnded);
  EXPECT_EQ(router.TakeFenceAnswer(), c.fenceTaken);
  std::string got(64, '\0');
  const auto taken = router.Of(kData).Take(got.data(), got.size());
  got.resize(taken.count);
  EXPECT_EQ(got, c.data);
  EXPECT_EQ(taken.end, c.end);
}

const ReadCase kReads[] = {
    {"a record and its EOT byte", "\r\n", false, {"ABCDEFG\x04"}, "ABCDEFG", true, true, false},
    {"a record cut before its EOT byte", "\r\n", false, {"ABCDEFG"}, "ABCDEFG", false, false, false},
    {"a read the fence's answer ends, without EOI", "\r\n", true, {"ABC" + Fence("\r\n")}, "ABC", false, true, true},
    {"the fence's answer cut by the link", "\r\n", true, {"ABCProl", "ogix GPIB-USB Controller version 6.107\r", "\n"},
     "ABC", false, true, true},
    {"the start of the answer held back until the rest comes", "\r\n", true, {"ABCPrologix GPIB"}, "ABC", false, false,
     false},
    {"the answer's text without its line end is data", "\r\n", true, {std::string("ABC") + kAnswer + "X\x04"},
     std::string("ABC") + kAnswer + "X", true, true, false},
    {"an answer ended by CR alone", "\r", true, {"AB\x04" + Fence("\r")}, "AB", true, true, true},
    {"an answer ended by LF alone", "\n", true, {"AB" + Fence("\n")}, "AB", false, true, true},
    {"EOT then the fence's answer in one chunk", "\r\n", true, {"ABCDEFG\x04" + Fence("\r\n")}, "ABCDEFG", true, true,
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, OneRead, ::testing::ValuesIn(kReads), [](const auto& info) {
  std::string name;
  for (const char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

// Answer lines, and how the one before the last ended: the line end the
// fence's answer will be looked for with.
TEST(AnswerLines, EndAtCrLfOrBothAndTellWhich) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
    std::string previousEnd;
  };
  const Case cases[] = {
      {"CR LF", {"one\r\ntwo\r\n"}, {"one", "two"}, "\r\n"},
      {"CR LF cut between CR and LF", {"one\r", "\ntwo\r\n"}, {"one", "two"}, "\r\n"},
      {"CR alone", {"one\r", "two\r"}, {"one", "two"}, "\r"},
      {"LF alone", {"one\ntwo\n"}, {"one", "two"}, "\n"},
      {"empty lines skipped", {"\r\n\r\none\r\n\r\ntwo\r\n"}, {"one", "two"}, "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Router router;
    std::vector<std::string> lines;
    for (const std::string& chunk : c.chunks) {
      router.Add(chunk, Clock::now());
      while (const auto line = router.TakeLine()) lines.push_back(*line);
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(router.PreviousLineEnd(), c.previousEnd);
  }
}

// A Prologix's read is over once no byte came for its time-out and the
// link's delay; an AR488's is over only when the stream says so.
TEST(ReadsWithoutEoi, ExpireOnlyWhereTheControllerStopsThem) {
  for (const bool expire : {true, false}) {
    SCOPED_TRACE(expire ? "Prologix" : "AR488");
    Router router;
    router.SetFence(kAnswer, "\r\n");
    router.SetReadsExpire(expire, milliseconds(250));
    const auto start = Clock::now();
    router.ReadAsked(kData, milliseconds(100), start);
    router.Add("AB", start + milliseconds(300));
    router.Sort(start + milliseconds(300) + milliseconds(349));
    EXPECT_TRUE(router.Reading()) << "a byte starts the wait again";
    router.Sort(start + milliseconds(300) + milliseconds(351));
    EXPECT_EQ(router.Reading(), !expire);
    EXPECT_EQ(router.TakeEndedReads(), expire ? 1 : 0);
    EXPECT_EQ(router.Of(kData).Size(), 2u);
  }
}

}  // namespace
