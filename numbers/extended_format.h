// The program computes in the x87 80-bit extended format: a sign, a 15-bit
// biased exponent and a 64-bit significand whose top bit is stored, not
// implied. The number rules take values apart and build them from parts
// themselves, so that reading and writing numbers never goes through the C
// library, whose results follow the process locale.
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384,
              "long double must be the x87 80-bit extended format");
static_assert(std::endian::native == std::endian::little && sizeof(long double) >= 10,
              "the extended layout below assumes the x86 byte order");

namespace numbers {

inline constexpr int kExtendedExponentBias = 16383;
inline constexpr int kExtendedExponentMax = 0x7FFF;  // infinities and NaNs
// A value with a zero exponent field is significand × 2^kExtendedSubnormalUnit.
inline constexpr int kExtendedSubnormalUnit = 1 - kExtendedExponentBias - 63;

struct ExtendedParts {
  bool negative = false;
  std::uint16_t biasedExponent = 0;  // 0: zero or subnormal; 0x7FFF: INF/NaN
  std::uint64_t significand = 0;     // bit 63 is the integer bit
};

inline ExtendedParts Decompose(long double value) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &value, sizeof value);
  ExtendedParts parts;
  std::memcpy(&parts.significand, bytes, 8);
  std::uint16_t top;
  std::memcpy(&top, bytes + 8, 2);
  parts.negative = (top & 0x8000) != 0;
  parts.biasedExponent = static_cast<std::uint16_t>(top & 0x7FFF);
  return parts;
}

inline long double Compose(const ExtendedParts& parts) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &parts.significand, 8);
  const std::uint16_t top =
      static_cast<std::uint16_t>((parts.negative ? 0x8000 : 0) | (parts.biasedExponent & 0x7FFF));
  std::memcpy(bytes + 8, &top, 2);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace numbers
