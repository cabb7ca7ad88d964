#include "drivers/prologix/received.h"

#include <algorithm>

namespace prologix {

// EOI comes with a byte: an end with no byte after the last one (its byte
// already handed out, or EOI told twice) ends nothing more.
void Received::MarkEnd() {
  if (Size() == 0 || (!ends_.empty() && ends_.back() == bytes_.size())) return;
  ends_.push_back(bytes_.size());
}

Received::Taken Received::Take(char* buffer, std::size_t count) {
  Taken taken;
  taken.count = std::min(count, Size());
  if (!ends_.empty() && ends_.front() <= first_ + taken.count) {
    taken.count = ends_.front() - first_;
    taken.end = true;
    ends_.pop_front();
  }
  std::copy_n(bytes_.data() + first_, taken.count, buffer);
  first_ += taken.count;
  if (first_ == bytes_.size()) Clear();
  return taken;
}

void Received::Clear() {
  bytes_.clear();
  first_ = 0;
  ends_.clear();
}

}  // namespace prologix
