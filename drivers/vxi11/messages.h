// The VXI-11 calls this client makes, their arguments in XDR and their
// results taken apart, from the RPC definition of the VXI-11 standard
// (its appendix's RPCL; the procedures in VXI-11 B.6) and the portmapper's
// GETPORT (RFC 1833 3.2). Pure functions of bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vxi11 {

// RFC 1833 3: the portmapper, version 2, on port 111; IPPROTO_TCP.
inline constexpr std::uint32_t kPortmapProgram = 100000;
inline constexpr std::uint32_t kPortmapVersion = 2;
inline constexpr std::uint32_t kPortmapGetPort = 3;
inline constexpr std::uint32_t kProtocolTcp = 6;
inline constexpr std::uint16_t kPortmapPort = 111;

// The RPCL's programs: DEVICE_CORE and DEVICE_ASYNC (the abort channel),
// version 1 each.
inline constexpr std::uint32_t kCoreProgram = 0x0607AF;
inline constexpr std::uint32_t kAbortProgram = 0x0607B0;
inline constexpr std::uint32_t kVxiVersion = 1;

enum class Procedure : std::uint32_t {
  kCreateLink = 10,
  kDeviceWrite = 11,
  kDeviceRead = 12,
  kDeviceReadStb = 13,
  kDeviceTrigger = 14,
  kDeviceClear = 15,
  kDeviceLock = 18,
  kDeviceUnlock = 19,
  kDestroyLink = 23,
};
// DEVICE_ASYNC's one procedure.
inline constexpr std::uint32_t kDeviceAbort = 1;

// Device_Flags bits (VXI-11 B.6: waitlock, end, termchrset).
inline constexpr std::int32_t kFlagWaitLock = 0x01;
inline constexpr std::int32_t kFlagEnd = 0x08;
inline constexpr std::int32_t kFlagTermCharSet = 0x80;

// device_read's reason bits (VXI-11 B.6, device_read): the count was
// reached, the term character came, END (EOI on GPIB) came.
inline constexpr std::int32_t kReasonRequestCount = 0x1;
inline constexpr std::int32_t kReasonTermChar = 0x2;
inline constexpr std::int32_t kReasonEnd = 0x4;

// Device_ErrorCode values (VXI-11 B.5, the table of error codes).
enum ErrorCode : std::int32_t {
  kNoError = 0,
  kSyntaxError = 1,
  kDeviceNotAccessible = 3,
  kInvalidLink = 4,
  kParameterError = 5,
  kChannelNotEstablished = 6,
  kOperationNotSupported = 8,
  kOutOfResources = 9,
  kLockedByAnother = 11,
  kNoLockHeld = 12,
  kIoTimeout = 15,
  kIoError = 17,
  kInvalidAddress = 21,
  kAborted = 23,
  kChannelAlreadyEstablished = 29,
};

// The words of an error code for the operator's line.
std::string ErrorCodeWords(std::int32_t code);

// Arguments, in XDR.
std::string GetPortArguments(std::uint32_t program, std::uint32_t version);
std::string CreateLinkArguments(std::int32_t clientId, bool lockDevice, std::uint32_t lockTimeoutMs,
                                std::string_view device);
std::string WriteArguments(std::int32_t link, std::uint32_t ioTimeoutMs, std::uint32_t lockTimeoutMs,
                           std::int32_t flags, std::string_view data);
std::string ReadArguments(std::int32_t link, std::uint32_t requestSize, std::uint32_t ioTimeoutMs,
                          std::uint32_t lockTimeoutMs, std::int32_t flags, char termChar);
// Device_GenericParms: device_clear, device_trigger, device_readstb.
std::string GenericArguments(std::int32_t link, std::int32_t flags, std::uint32_t lockTimeoutMs,
                             std::uint32_t ioTimeoutMs);
std::string LockArguments(std::int32_t link, std::int32_t flags, std::uint32_t lockTimeoutMs);
// A bare Device_Link: device_unlock, destroy_link, device_abort.
std::string LinkArgument(std::int32_t link);

// Results. Each decoder wants exactly the bytes of its result: one byte
// short or left over is a malformed answer, as is a field out of its range.
struct CreateLinkResult {
  std::int32_t error = 0;
  std::int32_t link = 0;
  std::uint16_t abortPort = 0;
  std::uint32_t maxReceiveSize = 0;
};
struct WriteResult {
  std::int32_t error = 0;
  std::uint32_t size = 0;
};
struct ReadStbResult {
  std::int32_t error = 0;
  unsigned char statusByte = 0;
};
struct ReadResult {
  std::int32_t error = 0;
  std::int32_t reason = 0;
  std::string_view data;  // within the bytes decoded
};

std::optional<std::uint32_t> DecodePort(std::string_view results);
std::optional<CreateLinkResult> DecodeCreateLink(std::string_view results);
std::optional<WriteResult> DecodeWrite(std::string_view results);
// More data than `requested` is malformed: the client asked for that many
// and has room for no more.
std::optional<ReadResult> DecodeRead(std::string_view results, std::uint32_t requested);
std::optional<ReadStbResult> DecodeReadStb(std::string_view results);
// Device_Error: device_clear, device_trigger, device_lock, device_unlock, destroy_link,
// device_abort.
std::optional<std::int32_t> DecodeError(std::string_view results);

}  // namespace vxi11
