#include "app/message_pace.h"

namespace app {

bool MessagePace::Due(Clock::time_point now) {
  if (started_ && now - last_ < interval_) return false;
  started_ = true;
  last_ = now;
  return true;
}

}  // namespace app
