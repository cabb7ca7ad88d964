#include "drivers/prologix/received.h"

#include <algorithm>

namespace prologix {

// EOI comes with a byte: an end with no byte after the last one (its byte
// already handed out, or EOI told twice) ends nothing more.
void Received::MarkEnd() {
  if (bytes_.empty() || (!ends_.empty() && ends_.back() == bytes_.size())) return;
  ends_.push_back(bytes_.size());
}

Received::Taken Received::Take(char* buffer, std::size_t count) {
  Taken taken;
  taken.count = std::min(count, bytes_.size());
  if (!ends_.empty() && ends_.front() <= taken.count) {
    taken.count = ends_.front();
    taken.end = true;
  }
  std::copy_n(bytes_.data(), taken.count, buffer);
  bytes_.erase(0, taken.count);
  while (!ends_.empty() && ends_.front() <= taken.count) ends_.pop_front();
  for (std::size_t& end : ends_) end -= taken.count;
  return taken;
}

void Received::Clear() {
  bytes_.clear();
  ends_.clear();
}

}  // namespace prologix
