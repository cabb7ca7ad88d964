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

inline constexpr HeaderField kVNormBitField{"V-norm_bit", 1, 1};
inline constexpr HeaderField kHNormBitField{"H-norm_bit", 2, 1};
inline constexpr HeaderField kMemoryFractionField{"Memory_Fraction", 3, 1};
inline constexpr HeaderField kVZeroField{"V-zero", 4, 5};
inline constexpr HeaderField kHZeroField{"H-zero", 9, 5};
inline constexpr HeaderField kVNormField{"V-norm", 14, 7};
inline constexpr HeaderField kHNormField{"H-norm", 21, 7};

// In the order of the header lines.
inline constexpr std::array<HeaderField, 7> kHeaderFields = {
    kVNormBitField, kHNormBitField, kMemoryFractionField, kVZeroField, kHZeroField, kVNormField, kHNormField,
};

inline std::string_view FieldText(std::string_view header, const HeaderField& field) {
  return header.substr(field.position - 1, field.length);
}

}  // namespace transfer
