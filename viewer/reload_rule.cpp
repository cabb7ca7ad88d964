#include "viewer/reload_rule.h"

namespace viewer {

void ReloadRule::Restart() {
  showing_ = false;
  shown_.reset();
  gone_ = false;
}

FileNews ReloadRule::Look(const std::optional<std::string>& bytes) {
  if (!showing_) {
    showing_ = true;
    shown_ = bytes;
    return FileNews::kFirst;
  }
  if (!bytes) {
    // A file that could not be read in the first place is not a file gone:
    // its sentence already says it is missing.
    if (!shown_ || gone_) return FileNews::kNothing;
    gone_ = true;
    return FileNews::kGone;
  }
  if (bytes == shown_) {
    if (!gone_) return FileNews::kNothing;
    gone_ = false;
    return FileNews::kBack;
  }
  shown_ = bytes;
  gone_ = false;
  return FileNews::kReplaced;
}

}  // namespace viewer
