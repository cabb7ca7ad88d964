/*
 * Turns VXI-11 operations into RPC calls on one gateway. The constructor asks the portmapper for
 * the core channel's port over a connection kept only for that call, then opens the core channel,
 * which lives as long as the client. Each public procedure encodes its arguments, goes through the
 * private Call, which sets the deadline and turns CallError into GatewayError, then decodes the
 * answer and throws when it cannot. Calls that may wait carry an aborter that reaches the abort
 * channel, opened by Abort when first needed. One counter, nextXid_, gives each channel its
 * starting xid.
 */
#include "drivers/vxi11/core_client.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "drivers/vxi11/xdr.h"

namespace vxi11 {

namespace {

// The abort channel's call is short and must not hold up the interrupted
// run for long.
constexpr std::chrono::seconds kAbortLimit{1};
// A read's answer holds its data plus a header of a few units (the RPC
// reply's and Device_ReadResp's own).
constexpr std::size_t kReadOverhead = 1024;

// Time-outs travel as 32-bit millisecond counts: a negative duration becomes 0 and anything above
// INT32_MAX becomes INT32_MAX, e.g. 3,000,000,000 ms goes as 2147483647.
std::uint32_t Millis(Milliseconds time) {
  return static_cast<std::uint32_t>(std::clamp<Milliseconds::rep>(time.count(), 0, std::numeric_limits<std::int32_t>::max()));
}

// A refusal gets different advice by channel: on the portmapper's port it is kNoPortmapper, on the
// core port kNoService. A time-out while connecting counts as no route.
Trouble ConnectTrouble(const NetError& error, bool portmapper) {
  switch (error.failure()) {
    case NetFailure::kHostUnknown: return Trouble::kHostUnknown;
    case NetFailure::kRefused: return portmapper ? Trouble::kNoPortmapper : Trouble::kNoService;
    case NetFailure::kLost: return Trouble::kLost;
    case NetFailure::kNoRoute:
    case NetFailure::kTimedOut: break;
  }
  return Trouble::kNoRoute;
}

// A reply rejected because the program is unavailable means the gateway offers no VXI-11 core
// service; any other bad reply, and one over the size limit, is a bad answer.
Trouble CallTrouble(const CallError& error) {
  switch (error.kind()) {
    case CallError::Kind::kLost: return Trouble::kLost;
    case CallError::Kind::kNoAnswer: return Trouble::kNoAnswer;
    case CallError::Kind::kTooLong: return Trouble::kBadAnswer;
    case CallError::Kind::kBadReply: break;
  }
  return error.replyKind() == Reply::Kind::kProgramUnavailable ? Trouble::kNoService : Trouble::kBadAnswer;
}

// A first xid that another run of the program is unlikely to have used.
std::uint32_t FirstXid() {
  return static_cast<std::uint32_t>(Clock::now().time_since_epoch().count() * 2654435761u);
}

[[noreturn]] void Malformed(const char* call) {
  throw GatewayError(Trouble::kBadAnswer, std::string("its answer to ") + call + " is malformed");
}

}  // namespace

CoreClient::CoreClient(const std::string& host, std::uint16_t portmapperPort, Clock::duration connectLimit,
                       Clock::duration replyMargin)
    : host_(host), replyMargin_(replyMargin), nextXid_(FirstXid()) {
  const auto deadline = Clock::now() + connectLimit;
  std::uint32_t corePort = 0;
  // RFC 1833 3.2: PMAPPROC_GETPORT, on a connection of its own.
  try {
    // The portmapper's channel exists only inside this block, so its connection is not kept once
    // the port is known; it uses one xid, then the counter moves on.
    RpcChannel portmapper(Connect(host, portmapperPort, deadline), nextXid_);
    nextXid_ += 1;
    const std::string results = portmapper.Call(kPortmapProgram, kPortmapVersion, kPortmapGetPort,
                                                GetPortArguments(kCoreProgram, kVxiVersion), deadline, kSmallReply);
    const auto port = DecodePort(results);
    if (!port) Malformed("the portmapper's GETPORT");
    corePort = *port;
  } catch (const NetError& error) {
    throw GatewayError(ConnectTrouble(error, true), error.what());
  } catch (const CallError& error) {
    // A portmapper that drops the connection is reported as having no portmapper rather than as a
    // lost link.
    throw GatewayError(error.kind() == CallError::Kind::kLost ? Trouble::kNoPortmapper : CallTrouble(error),
                       std::string("the portmapper: ") + error.what());
  }
  // Port 0: the program is not registered (RFC 1833 3.2).
  if (corePort == 0) throw GatewayError(Trouble::kNoService, "its portmapper knows no VXI-11 core channel");
  try {
    // The core channel shares the connect deadline with the portmapper's call, so both fit within
    // connectLimit; its third argument is the reply margin capped at 2 s.
    core_ = std::make_unique<RpcChannel>(Connect(host, static_cast<std::uint16_t>(corePort), deadline), nextXid_,
                                         std::min<Clock::duration>(replyMargin, std::chrono::seconds(2)));
  } catch (const NetError& error) {
    throw GatewayError(ConnectTrouble(error, false), error.what());
  }
  nextXid_ += 0x10000;  // the abort channel's xids, apart from the core's
}

CoreClient::~CoreClient() = default;

// The deadline is the time the gateway was told to wait plus replyMargin_: with a 10 s ioTimeout
// and a 2 s margin the answer may come up to 12 s from now.
std::string CoreClient::Call(Procedure procedure, std::string_view arguments, Clock::duration wait,
                             std::size_t replyLimit, const RpcChannel::Abort& abort) {
  try {
    return core_->Call(kCoreProgram, kVxiVersion, static_cast<std::uint32_t>(procedure), arguments,
                       Clock::now() + wait + replyMargin_, replyLimit, abort);
  } catch (const CallError& error) {
    throw GatewayError(CallTrouble(error), error.what());
  }
}

CreateLinkResult CoreClient::CreateLink(std::string_view device, Milliseconds lockTimeout) {
  // VXI-11 B.6 (create_link): no lock here; the caller locks once the link
  // exists, so that a held lock is told apart from a refused name.
  const auto result = DecodeCreateLink(
      Call(Procedure::kCreateLink, CreateLinkArguments(0, false, Millis(lockTimeout), device), lockTimeout));
  if (!result) Malformed("create_link");
  return *result;
}

RpcChannel::Abort CoreClient::Aborter(std::int32_t link, std::uint16_t abortPort) {
  // The lambda captures this, so it may be used only while the client lives, as Call does within a
  // single call.
  return [this, link, abortPort] { return Abort(link, abortPort); };
}

WriteResult CoreClient::Write(std::int32_t link, std::string_view data, std::int32_t flags, Milliseconds ioTimeout,
                              std::uint16_t abortPort) {
  const auto result = DecodeWrite(Call(Procedure::kDeviceWrite, WriteArguments(link, Millis(ioTimeout), 0, flags, data),
                                       ioTimeout, kSmallReply, Aborter(link, abortPort)));
  if (!result) Malformed("device_write");
  // More taken than sent would shift every later byte.
  if (result->size > data.size()) Malformed("device_write (more bytes taken than sent)");
  return *result;
}

ReadAnswer CoreClient::Read(std::int32_t link, char* buffer, std::uint32_t size, Milliseconds ioTimeout,
                            std::uint16_t abortPort) {
  // The reply limit is the bytes asked for plus kReadOverhead, e.g. a 512-byte read accepts a
  // reply of up to 1536 bytes.
  const std::string results = Call(Procedure::kDeviceRead, ReadArguments(link, size, Millis(ioTimeout), 0, 0, '\0'),
                                   ioTimeout, std::size_t{size} + kReadOverhead, Aborter(link, abortPort));
  const auto result = DecodeRead(results, size);
  if (!result) {
    // Tell a reply with too much data from one cut short: the first is the
    // gateway's fault that costs bytes, and is named as such.
    XdrReader in(results);
    // Skips the two ints ahead of the data's length (Device_ReadResp's error and reason) so that
    // the next word read is that length.
    in.GetInt();
    in.GetInt();
    if (!in.Failed() && in.GetUint() > size) {
      throw GatewayError(Trouble::kBadAnswer, "it sent more bytes than asked for (" + std::to_string(size) + ")");
    }
    Malformed("device_read");
  }
  if (!result->data.empty()) std::memcpy(buffer, result->data.data(), result->data.size());
  // The count returned is the bytes actually copied, which may be fewer than asked for.
  return {result->error, result->reason, result->data.size()};
}

std::int32_t CoreClient::Clear(std::int32_t link, Milliseconds ioTimeout, std::uint16_t abortPort) {
  const auto error = DecodeError(Call(Procedure::kDeviceClear, GenericArguments(link, 0, 0, Millis(ioTimeout)),
                                      ioTimeout, kSmallReply, Aborter(link, abortPort)));
  if (!error) Malformed("device_clear");
  return *error;
}

// No aborter is passed, so a silent gateway leaves this call to its deadline alone; ReadStatusByte
// below works the same way.
std::int32_t CoreClient::Trigger(std::int32_t link, Milliseconds ioTimeout) {
  const auto error =
      DecodeError(Call(Procedure::kDeviceTrigger, GenericArguments(link, 0, 0, Millis(ioTimeout)), ioTimeout));
  if (!error) Malformed("device_trigger");
  return *error;
}

std::int32_t CoreClient::ReadStatusByte(std::int32_t link, Milliseconds ioTimeout, unsigned char& status) {
  const std::string results =
      Call(Procedure::kDeviceReadStb, GenericArguments(link, 0, 0, Millis(ioTimeout)), ioTimeout);
  const auto result = DecodeReadStb(results);
  if (!result) Malformed("device_readstb");
  // status is written whatever the error; the returned error tells whether it holds the byte.
  status = result->statusByte;
  return result->error;
}

std::int32_t CoreClient::Lock(std::int32_t link, Milliseconds lockTimeout, std::uint16_t abortPort) {
  const auto error = DecodeError(Call(Procedure::kDeviceLock, LockArguments(link, kFlagWaitLock, Millis(lockTimeout)),
                                      lockTimeout, kSmallReply, Aborter(link, abortPort)));
  if (!error) Malformed("device_lock");
  return *error;
}

std::int32_t CoreClient::Unlock(std::int32_t link) {
  // A wait of 0 leaves only replyMargin_ for the answer, and no aborter is passed.
  const auto error = DecodeError(Call(Procedure::kDeviceUnlock, LinkArgument(link), Milliseconds(0)));
  if (!error) Malformed("device_unlock");
  return *error;
}

std::int32_t CoreClient::DestroyLink(std::int32_t link) {
  const auto error = DecodeError(Call(Procedure::kDestroyLink, LinkArgument(link), Milliseconds(0)));
  if (!error) Malformed("destroy_link");
  return *error;
}

// The 1 s limit covers both connecting and the call. The abort channel is reopened when missing,
// broken or on another port, starting from the current nextXid_. Any network or call failure is
// swallowed and gives false, as does a decoded error other than kNoError.
bool CoreClient::Abort(std::int32_t link, std::uint16_t abortPort) {
  const auto deadline = Clock::now() + kAbortLimit;
  try {
    if (!abort_ || abort_->Broken() || abortPort_ != abortPort) {
      abort_ = std::make_unique<RpcChannel>(Connect(host_, abortPort, deadline), nextXid_);
      abortPort_ = abortPort;
    }
    const auto error = DecodeError(abort_->Call(kAbortProgram, kVxiVersion, kDeviceAbort, LinkArgument(link),
                                                deadline, kSmallReply));
    return error && *error == kNoError;
  } catch (const NetError&) {
  } catch (const CallError&) {
  }
  return false;
}

}  // namespace vxi11
