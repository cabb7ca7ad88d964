// How often a transfer lets the system's own messages through to the
// window (paints, the window manager's ping, a request to close): often
// enough that the desktop never takes the window for a hung one, seldom
// enough to cost the transfer nothing it could measure.
#pragma once

#include <chrono>

namespace app {

inline constexpr std::chrono::milliseconds kMessageInterval{50};

class MessagePace {
 public:
  using Clock = std::chrono::steady_clock;

  explicit MessagePace(Clock::duration interval = kMessageInterval) : interval_(interval) {}

  // Whether the messages are due at `now`: the first time asked, and then
  // once `interval` has passed since they last were.
  bool Due(Clock::time_point now);

 private:
  Clock::duration interval_;
  bool started_ = false;
  Clock::time_point last_{};
};

}  // namespace app
