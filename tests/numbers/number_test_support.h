// Exact references that the number tests check the program against. They
// are built another way than the program's own conversions: decimal
// arithmetic on digit strings, the compiler's own reading of literals, and
// glibc under the "C" locale.
#pragma once

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace number_test {

// A decimal number as digits and a power of ten: digits × 10^exponent10.
struct DecimalText {
  std::string digits;
  int exponent10 = 0;

  // Written without an exponent, which the program would cap at 500.
  std::string Plain() const {
    if (exponent10 >= 0) return digits + std::string(static_cast<std::size_t>(exponent10), '0');
    const std::size_t fraction = static_cast<std::size_t>(-exponent10);
    if (digits.size() > fraction) {
      return digits.substr(0, digits.size() - fraction) + "." + digits.substr(digits.size() - fraction);
    }
    return "0." + std::string(fraction - digits.size(), '0') + digits;
  }

  // The same number plus or minus one unit in a place `places` beyond the last digit.
  DecimalText NudgedUp(int places) const {
    return {digits + std::string(static_cast<std::size_t>(places - 1), '0') + "1", exponent10 - places};
  }
  DecimalText NudgedDown(int places) const {
    DecimalText result{digits, exponent10 - places};
    std::size_t i = result.digits.size();
    while (result.digits[--i] == '0') result.digits[i] = '9';
    --result.digits[i];
    result.digits.append(static_cast<std::size_t>(places), '9');
    return result;
  }
};

// The exact decimal value of (2^64 × high + low) × 2^exponent2, by
// schoolbook arithmetic on base-10^9 limbs.
inline DecimalText ExactBinaryValue(std::uint64_t high, std::uint64_t low, int exponent2) {
  constexpr std::uint32_t kBase = 1000000000;
  std::vector<std::uint32_t> limbs;  // least significant first
  auto multiply = [&limbs](std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      const std::uint64_t product = limb * factor + carry;
      limb = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    while (carry != 0) {
      limbs.push_back(static_cast<std::uint32_t>(carry % kBase));
      carry /= kBase;
    }
  };
  auto add = [&limbs](std::uint64_t amount) {
    for (std::size_t i = 0; amount != 0; ++i) {
      if (i == limbs.size()) limbs.push_back(0);
      amount += limbs[i];
      limbs[i] = static_cast<std::uint32_t>(amount % kBase);
      amount /= kBase;
    }
  };
  // The 128-bit integer in 32-bit steps: no wider type is needed.
  add(high >> 32);
  for (const std::uint64_t part : {high & 0xFFFFFFFFu, low >> 32, low & 0xFFFFFFFFu}) {
    multiply(std::uint64_t{1} << 32);
    add(part);
  }
  if (limbs.empty()) limbs.push_back(0);
  // n × 2^-k = n × 5^k × 10^-k
  int twos = exponent2 > 0 ? exponent2 : 0;
  int fives = exponent2 < 0 ? -exponent2 : 0;
  for (; twos >= 29; twos -= 29) multiply(std::uint64_t{1} << 29);
  if (twos > 0) multiply(std::uint64_t{1} << twos);
  for (; fives >= 13; fives -= 13) multiply(1220703125u);
  for (; fives > 0; --fives) multiply(5);

  DecimalText text{std::to_string(limbs.back()), exponent2 < 0 ? exponent2 : 0};
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string part = std::to_string(limbs[i]);
    text.digits.append(9 - part.size(), '0').append(part);
  }
  return text;
}

// A significand and its exponent, the parts the tests describe values by:
// value = significand × 2^exponent2. ldexpl is exact for these.
inline long double FromParts(std::uint64_t significand, int exponent2) {
  return std::ldexp(static_cast<long double>(significand), exponent2);
}

// The same bits compared, so that -0 and 0 differ and NaNs can be compared.
inline bool SameExtended(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// glibc's strtold reads exactly (to nearest, ties to even); the "C" locale is
// named so that the reference does not follow whatever a test has set.
// MinGW-w64's strtold reads exactly too, but knows no locale objects: there
// the tests that change the process locale put it back before it is used.
inline long double CStrtold(const std::string& text, bool* outOfRange) {
  char* end = nullptr;
  errno = 0;
#ifdef _WIN32
  const long double value = std::strtold(text.c_str(), &end);
#else
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const long double value = strtold_l(text.c_str(), &end, cLocale);
#endif
  *outOfRange = errno == ERANGE && std::isinf(value);
  return value;
}

}  // namespace number_test
