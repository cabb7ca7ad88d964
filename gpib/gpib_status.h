// The status word's bits and the error codes that an NI-compatible GPIB
// driver leaves in user_ibsta and user_iberr. One list for the program, the
// simulated driver, the Linux adapter and the tests.
#pragma once

#include <cstdint>

namespace gpib {

// Status word bits (ibsta).
inline constexpr std::int32_t kIbstaErr = 0x8000;  // the call failed
inline constexpr std::int32_t kIbstaTmo = 0x4000;  // time-out
inline constexpr std::int32_t kIbstaEnd = 0x2000;  // EOI or the end-of-string byte ended the read
inline constexpr std::int32_t kIbstaCmpl = 0x0100;  // I/O complete

// Error codes (iberr), meaningful while the ERR bit is set.
inline constexpr std::int32_t kEdvr = 0;  // system error; the count may carry its number
inline constexpr std::int32_t kEcic = 1;  // not controller-in-charge
inline constexpr std::int32_t kEnol = 2;  // no listener on the bus
inline constexpr std::int32_t kEadr = 3;  // not addressed properly
inline constexpr std::int32_t kEarg = 4;  // bad argument
inline constexpr std::int32_t kEsac = 5;  // not system controller
inline constexpr std::int32_t kEabo = 6;  // I/O aborted, a time-out among others
inline constexpr std::int32_t kEneb = 7;  // no such board
inline constexpr std::int32_t kEdma = 8;
inline constexpr std::int32_t kEoip = 10;
inline constexpr std::int32_t kEcap = 11;
inline constexpr std::int32_t kEfso = 12;
inline constexpr std::int32_t kEbus = 14;
inline constexpr std::int32_t kEstb = 15;
inline constexpr std::int32_t kEsrq = 16;
inline constexpr std::int32_t kEtab = 20;

// What one call leaves in user_ibsta, user_iberr and user_ibcnt.
struct CallStatus {
  std::int32_t ibsta = 0;
  std::int32_t iberr = 0;
  std::int32_t ibcnt = 0;
};

}  // namespace gpib
