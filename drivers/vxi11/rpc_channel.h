// One RPC conversation on one connection: a call, then its reply, in turn
// (ONC RPC over TCP, RFC 5531). After any failure the channel is broken,
// since the next bytes on the stream can no longer be trusted to start a
// reply: every later call fails at once, and the owner opens a new one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "drivers/vxi11/connection.h"
#include "drivers/vxi11/rpc_message.h"

namespace vxi11 {

class CallError : public std::runtime_error {
 public:
  enum class Kind {
    kLost,         // the connection closed or broke (or was broken before)
    kNoAnswer,     // no reply came in time, even after an abort
    kTooLong,      // the reply's record is over the limit
    kBadReply,     // a reply that is not the success of this call
  };
  CallError(Kind kind, const std::string& what, Reply::Kind replyKind = Reply::Kind::kMalformed)
      : std::runtime_error(what), kind_(kind), replyKind_(replyKind) {}
  Kind kind() const { return kind_; }
  Reply::Kind replyKind() const { return replyKind_; }

 private:
  Kind kind_;
  Reply::Kind replyKind_;
};

class RpcChannel {
 public:
  // Asked while a call waits, when a signal breaks the wait or the
  // deadline passes: it may abort the call on the gateway (the abort
  // channel), and returns true when it did, which buys the reply a few more
  // seconds to come. Asked again while the call goes on after an answered
  // abort; never again after one that could not be sent.
  using Abort = std::function<bool()>;

  // `afterAbort`: how long an aborted call's reply may still take; the
  // gateway answers an aborted call at once (VXI-11 B.6, device_abort).
  RpcChannel(std::unique_ptr<Connection> connection, std::uint32_t firstXid,
             Clock::duration afterAbort = std::chrono::seconds(2));

  // The results of the call, after its reply's header. `replyLimit` bounds
  // the reply's record. Throws CallError.
  std::string Call(std::uint32_t program, std::uint32_t version, std::uint32_t procedure, std::string_view arguments,
                   Clock::time_point deadline, std::size_t replyLimit, const Abort& abort = {});

  bool Broken() const { return !connection_; }

 private:
  [[noreturn]] void Fail(CallError::Kind kind, const std::string& what,
                         Reply::Kind replyKind = Reply::Kind::kMalformed);

  std::unique_ptr<Connection> connection_;
  std::uint32_t xid_;
  Clock::duration afterAbort_;
  // Bytes that came after the end of the last reply: none from a sound
  // peer, which answers one call at a time.
  std::string early_;
  std::string buffer_;
};

}  // namespace vxi11
