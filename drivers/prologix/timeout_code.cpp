/*
 * Maps an ibdev time-out code to a duration by indexing the table; codes outside
 * 0..kLongestTimeoutCode give nullopt, and index 0 holds the same 1000 s as code 17.
 */
#include "drivers/prologix/timeout_code.h"

#include <array>

namespace prologix {

std::optional<std::chrono::microseconds> TimeoutOfCode(std::int32_t code) {
  static constexpr std::array<std::int64_t, kLongestTimeoutCode + 1> kMicroseconds = {
      1'000'000'000, 10,      30,        100,       300,        1'000,      3'000,       10'000,      30'000,
      100'000,       300'000, 1'000'000, 3'000'000, 10'000'000, 30'000'000, 100'000'000, 300'000'000, 1'000'000'000};
  // Checked before indexing, since a negative code cast to size_t would point far past the table.
  if (code < 0 || code > kLongestTimeoutCode) return std::nullopt;
  return std::chrono::microseconds(kMicroseconds[static_cast<std::size_t>(code)]);
}

}  // namespace prologix
