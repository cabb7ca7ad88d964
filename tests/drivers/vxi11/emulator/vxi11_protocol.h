// The numbers of the VXI-11 protocol, from the RPC definition in the
// appendix of the VXI-11 standard (rev. 1.0, 1995), and of the
// portmapper (RFC 1833, version 2), as the gateway and the tests' raw client
// use them.
#pragma once

#include <cstdint>

namespace vxi11_emulator {

// RFC 1833, section 3: the portmapper, program 100000 version 2, on port
// 111; the protocol numbers of its mappings.
inline constexpr std::uint32_t kPortmapProgram = 100000;
inline constexpr std::uint32_t kPortmapVersion = 2;
inline constexpr std::uint32_t kPortmapProcNull = 0;
inline constexpr std::uint32_t kPortmapProcSet = 1;
inline constexpr std::uint32_t kPortmapProcUnset = 2;
inline constexpr std::uint32_t kPortmapProcGetPort = 3;
inline constexpr std::uint32_t kIpProtoTcp = 6;
inline constexpr std::uint32_t kIpProtoUdp = 17;

// The RPC definition's programs: DEVICE_CORE, DEVICE_ASYNC (the abort
// channel) and DEVICE_INTR (the interrupt channel, served by the client).
inline constexpr std::uint32_t kCoreProgram = 0x0607AF;
inline constexpr std::uint32_t kCoreVersion = 1;
inline constexpr std::uint32_t kAbortProgram = 0x0607B0;
inline constexpr std::uint32_t kAbortVersion = 1;
inline constexpr std::uint32_t kInterruptProgram = 0x0607B1;

// DEVICE_CORE's procedures.
inline constexpr std::uint32_t kProcCreateLink = 10;
inline constexpr std::uint32_t kProcDeviceWrite = 11;
inline constexpr std::uint32_t kProcDeviceRead = 12;
inline constexpr std::uint32_t kProcDeviceReadStb = 13;
inline constexpr std::uint32_t kProcDeviceTrigger = 14;
inline constexpr std::uint32_t kProcDeviceClear = 15;
inline constexpr std::uint32_t kProcDeviceRemote = 16;
inline constexpr std::uint32_t kProcDeviceLocal = 17;
inline constexpr std::uint32_t kProcDeviceLock = 18;
inline constexpr std::uint32_t kProcDeviceUnlock = 19;
inline constexpr std::uint32_t kProcDeviceEnableSrq = 20;
inline constexpr std::uint32_t kProcDeviceDoCmd = 22;
inline constexpr std::uint32_t kProcDestroyLink = 23;
inline constexpr std::uint32_t kProcCreateIntrChan = 25;
inline constexpr std::uint32_t kProcDestroyIntrChan = 26;
// DEVICE_ASYNC's one procedure.
inline constexpr std::uint32_t kProcDeviceAbort = 1;

// Device_Flags bits (VXI-11 B.6, the flags of the core calls): wait for
// the lock, the last write ends with END (EOI), termChar is valid.
inline constexpr std::int32_t kFlagWaitLock = 0x01;
inline constexpr std::int32_t kFlagEnd = 0x08;
inline constexpr std::int32_t kFlagTermCharSet = 0x80;

// device_read's reason bits (VXI-11 B.6, device_read).
inline constexpr std::int32_t kReasonRequestCount = 0x01;  // REQCNT: requestSize bytes
inline constexpr std::int32_t kReasonTermChar = 0x02;      // CHR: termChar seen
inline constexpr std::int32_t kReasonEnd = 0x04;           // END: EOI seen

// Device_ErrorCode values (VXI-11 B.5, the error codes table).
inline constexpr std::int32_t kNoError = 0;
inline constexpr std::int32_t kSyntaxError = 1;
inline constexpr std::int32_t kDeviceNotAccessible = 3;
inline constexpr std::int32_t kInvalidLinkIdentifier = 4;
inline constexpr std::int32_t kParameterError = 5;
inline constexpr std::int32_t kChannelNotEstablished = 6;
inline constexpr std::int32_t kOperationNotSupported = 8;
inline constexpr std::int32_t kOutOfResources = 9;
inline constexpr std::int32_t kDeviceLockedByAnotherLink = 11;
inline constexpr std::int32_t kNoLockHeldByThisLink = 12;
inline constexpr std::int32_t kIoTimeout = 15;
inline constexpr std::int32_t kIoError = 17;
inline constexpr std::int32_t kInvalidAddress = 21;
inline constexpr std::int32_t kAbort = 23;
inline constexpr std::int32_t kChannelAlreadyEstablished = 29;

}  // namespace vxi11_emulator
