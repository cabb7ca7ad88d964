#include "drivers/vxi11/messages.h"

#include <limits>

#include "drivers/vxi11/xdr.h"

namespace vxi11 {

std::string ErrorCodeWords(std::int32_t code) {
  switch (code) {
    case kNoError: return "no error";
    case kSyntaxError: return "syntax error";
    case kDeviceNotAccessible: return "device not accessible";
    case kInvalidLink: return "invalid link identifier";
    case kParameterError: return "parameter error";
    case kChannelNotEstablished: return "channel not established";
    case kOperationNotSupported: return "operation not supported";
    case kOutOfResources: return "out of resources";
    case kLockedByAnother: return "device locked by another link";
    case kNoLockHeld: return "no lock held by this link";
    case kIoTimeout: return "I/O time-out";
    case kIoError: return "I/O error";
    case kInvalidAddress: return "invalid address";
    case kAborted: return "aborted";
    case kChannelAlreadyEstablished: return "channel already established";
    default: break;
  }
  return "error " + std::to_string(code);
}

std::string GetPortArguments(std::uint32_t program, std::uint32_t version) {
  // RFC 1833 3.1 struct mapping: prog, vers, prot, port (ignored by GETPORT).
  XdrWriter out;
  out.PutUint(program);
  out.PutUint(version);
  out.PutUint(kProtocolTcp);
  out.PutUint(0);
  return out.Take();
}

std::string CreateLinkArguments(std::int32_t clientId, bool lockDevice, std::uint32_t lockTimeoutMs,
                                std::string_view device) {
  XdrWriter out;
  out.PutInt(clientId);
  out.PutBool(lockDevice);
  out.PutUint(lockTimeoutMs);
  out.PutOpaque(device);
  return out.Take();
}

std::string WriteArguments(std::int32_t link, std::uint32_t ioTimeoutMs, std::uint32_t lockTimeoutMs,
                           std::int32_t flags, std::string_view data) {
  XdrWriter out;
  out.PutInt(link);
  out.PutUint(ioTimeoutMs);
  out.PutUint(lockTimeoutMs);
  out.PutInt(flags);
  out.PutOpaque(data);
  return out.Take();
}

std::string ReadArguments(std::int32_t link, std::uint32_t requestSize, std::uint32_t ioTimeoutMs,
                          std::uint32_t lockTimeoutMs, std::int32_t flags, char termChar) {
  XdrWriter out;
  out.PutInt(link);
  out.PutUint(requestSize);
  out.PutUint(ioTimeoutMs);
  out.PutUint(lockTimeoutMs);
  out.PutInt(flags);
  // An XDR char takes a whole unit, as rpcgen encodes it.
  out.PutInt(static_cast<unsigned char>(termChar));
  return out.Take();
}

std::string GenericArguments(std::int32_t link, std::int32_t flags, std::uint32_t lockTimeoutMs,
                             std::uint32_t ioTimeoutMs) {
  XdrWriter out;
  out.PutInt(link);
  out.PutInt(flags);
  out.PutUint(lockTimeoutMs);
  out.PutUint(ioTimeoutMs);
  return out.Take();
}

std::string LockArguments(std::int32_t link, std::int32_t flags, std::uint32_t lockTimeoutMs) {
  XdrWriter out;
  out.PutInt(link);
  out.PutInt(flags);
  out.PutUint(lockTimeoutMs);
  return out.Take();
}

std::string LinkArgument(std::int32_t link) {
  XdrWriter out;
  out.PutInt(link);
  return out.Take();
}

std::optional<std::uint32_t> DecodePort(std::string_view results) {
  XdrReader in(results);
  const std::uint32_t port = in.GetUint();
  if (!in.AllRead() || port > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
  return port;
}

std::optional<CreateLinkResult> DecodeCreateLink(std::string_view results) {
  XdrReader in(results);
  CreateLinkResult result;
  result.error = in.GetInt();
  result.link = in.GetInt();
  const std::uint32_t abortPort = in.GetUint();  // an XDR unsigned short takes a whole unit
  result.maxReceiveSize = in.GetUint();
  if (!in.AllRead() || abortPort > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
  result.abortPort = static_cast<std::uint16_t>(abortPort);
  return result;
}

std::optional<WriteResult> DecodeWrite(std::string_view results) {
  XdrReader in(results);
  WriteResult result;
  result.error = in.GetInt();
  result.size = in.GetUint();
  if (!in.AllRead()) return std::nullopt;
  return result;
}

std::optional<ReadResult> DecodeRead(std::string_view results, std::uint32_t requested) {
  XdrReader in(results);
  ReadResult result;
  result.error = in.GetInt();
  result.reason = in.GetInt();
  result.data = in.GetOpaque(requested);
  if (!in.AllRead()) return std::nullopt;
  return result;
}

std::optional<ReadStbResult> DecodeReadStb(std::string_view results) {
  XdrReader in(results);
  ReadStbResult result;
  result.error = in.GetInt();
  const std::uint32_t statusByte = in.GetUint();  // an XDR unsigned char takes a whole unit
  if (!in.AllRead() || statusByte > 0xFF) return std::nullopt;
  result.statusByte = static_cast<unsigned char>(statusByte);
  return result;
}

std::optional<std::int32_t> DecodeError(std::string_view results) {
  XdrReader in(results);
  const std::int32_t error = in.GetInt();
  if (!in.AllRead()) return std::nullopt;
  return error;
}

}  // namespace vxi11
