// The bytes a controller has read from one address and the driver has not
// yet handed out, with the places where the instrument ended a message
// with EOI: every ibrd gets what a card would, its count or fewer with
// END where a message ended, whatever the controller read at once.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace prologix {

class Received {
 public:
  struct Taken {
    std::size_t count = 0;
    bool end = false;
  };

  void Append(std::string_view bytes) { bytes_ += bytes; }
  // The instrument's message ended with the last byte appended.
  void MarkEnd();
  std::size_t Size() const { return bytes_.size() - first_; }
  // Whether the first message ends within the next `count` bytes.
  bool EndWithin(std::size_t count) const { return !ends_.empty() && ends_.front() <= first_ + count; }
  // Up to `count` bytes into `buffer`, stopping at the first message end;
  // `end` when the last byte given ended a message.
  Taken Take(char* buffer, std::size_t count);
  void Clear();

 private:
  // The bytes not yet handed out start at first_: a block of the recorder
  // is handed out seven bytes at a time, and is not moved each time.
  std::string bytes_;
  std::size_t first_ = 0;
  // Offsets into bytes_ just past each byte that came with EOI.
  std::deque<std::size_t> ends_;
};

}  // namespace prologix
