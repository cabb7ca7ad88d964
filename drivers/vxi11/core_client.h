// The calls of a VXI-11 client to one gateway: the portmapper's GETPORT,
// then the core channel's procedures, and device_abort on the abort
// channel. Each call is one RPC round trip; each returns the gateway's
// error code with its results, and throws GatewayError when the gateway
// cannot be reached or its answer cannot be used.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "drivers/vxi11/connection.h"
#include "drivers/vxi11/messages.h"
#include "drivers/vxi11/rpc_channel.h"

namespace vxi11 {

// What went wrong between this computer and the gateway, in the terms of
// the operator's advice.
enum class Trouble {
  kHostUnknown,   // the name does not resolve
  kNoRoute,       // the address cannot be reached
  kNoPortmapper,  // nothing listens on port 111
  kNoService,     // the portmapper knows no VXI-11 core channel, or it refuses it
  kLost,          // the connection closed or broke
  kNoAnswer,      // a call got no answer in time
  kBadAnswer,     // an answer that is malformed, too long, or to another call
};

class GatewayError : public std::runtime_error {
 public:
  GatewayError(Trouble trouble, const std::string& what) : std::runtime_error(what), trouble_(trouble) {}
  Trouble trouble() const { return trouble_; }

 private:
  Trouble trouble_;
};

using Milliseconds = std::chrono::milliseconds;

struct ReadAnswer {
  std::int32_t error = 0;
  std::int32_t reason = 0;
  std::size_t count = 0;  // bytes placed in the caller's buffer
};

class CoreClient {
 public:
  // Asks the portmapper on `portmapperPort` of `host` where the core channel
  // is, and connects to it; both within `connectLimit`. A call's answer may
  // take `replyMargin` beyond the time-outs it hands the gateway. Throws
  // GatewayError.
  CoreClient(const std::string& host, std::uint16_t portmapperPort, Clock::duration connectLimit,
             Clock::duration replyMargin);
  ~CoreClient();

  CreateLinkResult CreateLink(std::string_view device, Milliseconds lockTimeout);
  // The calls that may wait (a write, a read, a clear, a lock) take the
  // link's abort channel, `abortPort`: a signal that breaks the wait, or a
  // gateway still silent past the time-out, aborts the call through it.

  // One device_write; `flags` carries END on the last chunk.
  WriteResult Write(std::int32_t link, std::string_view data, std::int32_t flags, Milliseconds ioTimeout,
                    std::uint16_t abortPort);
  // One device_read asking for exactly `size` bytes into `buffer`.
  ReadAnswer Read(std::int32_t link, char* buffer, std::uint32_t size, Milliseconds ioTimeout,
                  std::uint16_t abortPort);
  std::int32_t Clear(std::int32_t link, Milliseconds ioTimeout, std::uint16_t abortPort);
  std::int32_t Trigger(std::int32_t link, Milliseconds ioTimeout);
  // device_readstb; `status` gets the byte when the error is 0.
  std::int32_t ReadStatusByte(std::int32_t link, Milliseconds ioTimeout, unsigned char& status);
  // Waits up to `lockTimeout` for another link's lock to go.
  std::int32_t Lock(std::int32_t link, Milliseconds lockTimeout, std::uint16_t abortPort);
  std::int32_t Unlock(std::int32_t link);
  std::int32_t DestroyLink(std::int32_t link);

  // device_abort for `link` on the abort channel at `abortPort`, connected
  // the first time it is needed. False when it could not be sent or was
  // refused.
  bool Abort(std::int32_t link, std::uint16_t abortPort);

  // The core channel failed: every later call throws at once.
  bool Broken() const { return core_->Broken(); }

 private:
  std::string Call(Procedure procedure, std::string_view arguments, Clock::duration wait,
                   std::size_t replyLimit = kSmallReply, const RpcChannel::Abort& abort = {});
  RpcChannel::Abort Aborter(std::int32_t link, std::uint16_t abortPort);

  static constexpr std::size_t kSmallReply = 4096;

  std::string host_;
  Clock::duration replyMargin_;
  std::unique_ptr<RpcChannel> core_;
  std::unique_ptr<RpcChannel> abort_;
  std::uint16_t abortPort_ = 0;
  std::uint32_t nextXid_;
};

}  // namespace vxi11
