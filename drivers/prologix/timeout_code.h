// The time-out codes of ibdev, as NI-488.2 and linux-gpib number them: 0
// waits for ever, 1 (10 µs) to 17 (1000 s) go up by steps of 1, 3, 10.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace prologix {

inline constexpr std::int32_t kLongestTimeoutCode = 17;

// The time of `code`, nullopt when there is no such code. Code 0 has no
// limit on a card; here it gets the longest one, 1000 s, so that nothing
// waits for ever.
std::optional<std::chrono::microseconds> TimeoutOfCode(std::int32_t code);

}  // namespace prologix
