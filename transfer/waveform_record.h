// What one transfer reads from the instrument: the sample texts and the
// waveform header, kept byte for byte as received.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace transfer {

inline constexpr int kSampleCount = 4096;
inline constexpr int kRecordSize = 7;        // one read of the data address
inline constexpr std::size_t kSampleTextSize = 5;  // the part of a record kept
inline constexpr std::size_t kHeaderSize = 27;

// The 4096 sample texts of one run, indexed 1 to 4096 in reading order.
class SampleTable {
 public:
  void Set(int index, const char* text) {
    std::copy_n(text, kSampleTextSize, entries_[static_cast<std::size_t>(index - 1)].begin());
  }
  std::string_view Entry(int index) const {
    const auto& entry = entries_[static_cast<std::size_t>(index - 1)];
    return {entry.data(), entry.size()};
  }

 private:
  std::array<std::array<char, kSampleTextSize>, kSampleCount> entries_{};
};

// The 27 header characters, positions 1 to 27.
using HeaderText = std::string;

// A named field of the header: where it stands and the label of the header
// line that shows it.
struct HeaderField {
  const char* label;
  std::size_t position;  // 1-based
  std::size_t length;
};

inline constexpr std::array<HeaderField, 7> kHeaderFields = {{
    {"V-norm_bit", 1, 1},
    {"H-norm_bit", 2, 1},
    {"Memory_Fraction", 3, 1},
    {"V-zero", 4, 5},
    {"H-zero", 9, 5},
    {"V-norm", 14, 7},
    {"H-norm", 21, 7},
}};

inline std::string_view FieldText(std::string_view header, const HeaderField& field) {
  return header.substr(field.position - 1, field.length);
}

}  // namespace transfer
