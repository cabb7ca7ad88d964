// One RPC conversation over a connection of the test's own, which hands the
// reply's bytes as the test says: cut anywhere, broken by signals, late or
// never. No socket.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "drivers/vxi11/rpc_channel.h"
#include "drivers/vxi11/xdr.h"

namespace {

using vxi11::CallError;
using vxi11::Clock;

// What Receive gives, in turn: bytes, a broken wait, a wait that ends with
// nothing at once, or one that ends with nothing when the time it was given
// runs out.
struct Step {
  enum class Kind { kBytes, kInterrupted, kNothing, kWaitOut } kind;
  std::string bytes;
};

class ScriptedConnection final : public vxi11::Connection {
 public:
  explicit ScriptedConnection(std::deque<Step> steps, std::vector<std::string>& sent)
      : steps_(std::move(steps)), sent_(sent) {}
  void Send(std::string_view bytes, Clock::time_point) override { sent_.emplace_back(bytes); }
  vxi11::Received Receive(char* buffer, std::size_t size, Clock::time_point until) override {
    if (steps_.empty()) return {};  // nothing more comes: every wait runs out
    Step& step = steps_.front();
    if (step.kind == Step::Kind::kWaitOut) {
      steps_.pop_front();
      std::this_thread::sleep_until(until);
      return {};
    }
    if (step.kind != Step::Kind::kBytes) {
      const bool interrupted = step.kind == Step::Kind::kInterrupted;
      steps_.pop_front();
      return {0, interrupted};
    }
    const std::size_t count = std::min(size, step.bytes.size());
    step.bytes.copy(buffer, count);
    step.bytes.erase(0, count);
    if (step.bytes.empty()) steps_.pop_front();
    return {count, false};
  }

 private:
  std::deque<Step> steps_;
  std::vector<std::string>& sent_;
};

constexpr std::uint32_t kFirstXid = 100;  // the channel's first call is 101

std::string Reply(std::uint32_t xid, std::uint32_t result) {
  vxi11::XdrWriter body;
  for (std::uint32_t unit : {xid, 1u, 0u, 0u, 0u, 0u, result}) body.PutUint(unit);
  vxi11::XdrWriter record;
  record.PutUint(0x80000000u | static_cast<std::uint32_t>(body.Bytes().size()));
  record.PutRaw(body.Bytes());
  return record.Take();
}

Step Bytes(std::string bytes) { return {Step::Kind::kBytes, std::move(bytes)}; }
const Step kInterrupted{Step::Kind::kInterrupted, {}};
const Step kNothing{Step::Kind::kNothing, {}};
const Step kWaitOut{Step::Kind::kWaitOut, {}};

TEST(RpcChannel, EndsEveryCallAsItsRepliesBytesAndWaitsSay) {
  struct Case {
    const char* what;
    std::deque<Step> steps;
    bool abortWorks;
    int aborts;                          // how many times the channel asks for an abort
    std::optional<CallError::Kind> failure;  // nullopt: the results come back
  };
  const std::string reply = Reply(kFirstXid + 1, 7);
  std::deque<Step> byteByByte;
  for (char byte : reply) byteByByte.push_back(Bytes(std::string(1, byte)));
  std::deque<Step> interruptedBetween;
  for (char byte : reply) {
    interruptedBetween.push_back(kInterrupted);
    interruptedBetween.push_back(Bytes(std::string(1, byte)));
  }
  const std::vector<Case> cases = {
      {"at once", {Bytes(reply)}, true, 0, std::nullopt},
      {"a byte at a time", byteByByte, true, 0, std::nullopt},
      {"signals between the bytes: one abort", interruptedBetween, true, 1, std::nullopt},
      {"late: aborted, then answered", {kNothing, Bytes(reply)}, true, 1, std::nullopt},
      {"never: aborted, still nothing", {}, true, 1, CallError::Kind::kNoAnswer},
      {"never, and the abort cannot be sent", {}, false, 1, CallError::Kind::kNoAnswer},
      {"signals, the abort cannot be sent, then nothing", {kInterrupted, kInterrupted, kInterrupted}, false, 1,
       CallError::Kind::kNoAnswer},
      {"a reply to another call", {Bytes(Reply(kFirstXid + 2, 7))}, true, 0, CallError::Kind::kBadReply},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> sent;
    vxi11::RpcChannel channel(std::make_unique<ScriptedConnection>(c.steps, sent), kFirstXid,
                              std::chrono::milliseconds(0));
    int aborts = 0;
    const auto abort = [&] {
      ++aborts;
      return c.abortWorks;
    };
    std::optional<CallError::Kind> failure;
    std::string results;
    try {
      results = channel.Call(0x0607AF, 1, 12, "", Clock::now(), 4096, abort);
    } catch (const CallError& error) {
      failure = error.kind();
    }
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(aborts, c.aborts);
    ASSERT_EQ(sent.size(), 1u) << "the call goes out in one write";
    if (!failure) {
      EXPECT_EQ(results, std::string("\0\0\0\7", 4));
      EXPECT_FALSE(channel.Broken());
    } else {
      // The stream can no longer be trusted: every later call fails at once.
      EXPECT_TRUE(channel.Broken());
      EXPECT_THROW(channel.Call(0x0607AF, 1, 12, "", Clock::now(), 4096), CallError);
      EXPECT_EQ(sent.size(), 1u);
    }
  }
}

// A stop signal's abort may overtake the call on its way to the gateway,
// which then answers the abort and has nothing to end: while the call goes
// on, it is aborted again, within the time the first abort allowed.
TEST(RpcChannel, AbortsAgainWhileTheCallGoesOnAfterAnAnsweredAbort) {
  std::vector<std::string> sent;
  vxi11::RpcChannel channel(
      std::make_unique<ScriptedConnection>(std::deque<Step>{kInterrupted, kWaitOut, kWaitOut, Bytes(Reply(kFirstXid + 1, 7))},
                                           sent),
      kFirstXid, std::chrono::seconds(30));
  int aborts = 0;
  const std::string results = channel.Call(0x0607AF, 1, 12, "", Clock::now() + std::chrono::seconds(30), 4096, [&] {
    ++aborts;
    return true;
  });
  EXPECT_EQ(results, std::string("\0\0\0\7", 4));
  EXPECT_EQ(aborts, 3) << "the signal's abort, then one more after each wait that ran out";
}

}  // namespace
