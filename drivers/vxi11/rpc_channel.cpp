#include "drivers/vxi11/rpc_channel.h"

#include <algorithm>

namespace vxi11 {

namespace {

constexpr std::size_t kReceiveChunk = 64 * 1024;
// How often a call that goes on after an answered abort is aborted again.
constexpr std::chrono::milliseconds kAbortRepeat{250};

}  // namespace

RpcChannel::RpcChannel(std::unique_ptr<Connection> connection, std::uint32_t firstXid, Clock::duration afterAbort)
    : connection_(std::move(connection)), xid_(firstXid), afterAbort_(afterAbort), buffer_(kReceiveChunk, '\0') {}

void RpcChannel::Fail(CallError::Kind kind, const std::string& what, Reply::Kind replyKind) {
  connection_.reset();
  throw CallError(kind, what, replyKind);
}

std::string RpcChannel::Call(std::uint32_t program, std::uint32_t version, std::uint32_t procedure,
                             std::string_view arguments, Clock::time_point deadline, std::size_t replyLimit,
                             const Abort& abort) {
  if (!connection_) throw CallError(CallError::Kind::kLost, "the connection was lost before");
  const std::uint32_t xid = ++xid_;
  RecordAssembler assembler(replyLimit);
  try {
    connection_->Send(CallRecord(xid, program, version, procedure, arguments), deadline);
    std::string_view pending = early_;
    // A wait broken by a signal (a stop request) or run out aborts the call
    // on the gateway. An abort travels on a connection of its own and may
    // overtake the call, which the gateway has then not begun: it answers
    // the abort and ends nothing (VXI-11 B.6, device_abort). So while the
    // call goes on, it is aborted again every kAbortRepeat, up to the
    // deadline the first answered abort set. An abort that could not be
    // sent is not tried again, and the call then ends at its deadline.
    bool aborting = false;
    bool abortFailed = false;
    Clock::time_point nextAbort{};
    while (assembler.state() == RecordAssembler::State::kPartial) {
      if (pending.empty()) {
        const Received received =
            connection_->Receive(buffer_.data(), buffer_.size(), aborting ? std::min(deadline, nextAbort) : deadline);
        if (received.count == 0) {
          const auto now = Clock::now();
          if (abort && !abortFailed && (!aborting || (now >= nextAbort && now < deadline))) {
            if (abort()) {
              if (!aborting) deadline = std::max(deadline, now + afterAbort_);
              aborting = true;
              nextAbort = now + kAbortRepeat;
            } else {
              abortFailed = true;
            }
            continue;
          }
          if (!received.interrupted && now >= deadline) Fail(CallError::Kind::kNoAnswer, "no answer came in time");
          continue;
        }
        pending = std::string_view(buffer_.data(), received.count);
      }
      pending.remove_prefix(assembler.Feed(pending));
    }
    early_ = std::string(pending);
  } catch (const NetError& error) {
    Fail(error.failure() == NetFailure::kTimedOut ? CallError::Kind::kNoAnswer : CallError::Kind::kLost,
         error.what());
  }
  if (assembler.state() == RecordAssembler::State::kTooLong) {
    Fail(CallError::Kind::kTooLong, "its answer is longer than " + std::to_string(replyLimit) + " bytes");
  }
  const Reply reply = ParseReply(assembler.Record(), xid);
  if (reply.kind != Reply::Kind::kSuccess) Fail(CallError::Kind::kBadReply, ReplyProblem(reply), reply.kind);
  const std::size_t header = assembler.Record().size() - reply.results.size();
  return assembler.Record().substr(header);
}

}  // namespace vxi11
