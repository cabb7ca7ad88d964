#include "app/progress_pixels.h"

#include <algorithm>
#include <cstdint>

namespace app {

int FilledPixels(const ProgressScale& scale, int position) {
  const std::int64_t range = std::int64_t(scale.maximum) - scale.minimum;
  if (range <= 0 || scale.pixels <= 0) return 0;
  const std::int64_t done = std::clamp<std::int64_t>(std::int64_t(position) - scale.minimum, 0, range);
  if (scale.rounding == FillRounding::kWholeChunks && scale.chunkWidth > 1) {
    const std::int64_t chunks = (std::int64_t(scale.pixels) + scale.chunkWidth) / scale.chunkWidth;
    return static_cast<int>(std::min<std::int64_t>(done * chunks / range * scale.chunkWidth, scale.pixels));
  }
  const std::int64_t scaled = done * scale.pixels;
  return static_cast<int>(scale.rounding == FillRounding::kNearest ? (2 * scaled + range) / (2 * range)
                                                                   : scaled / range);
}

ProgressPixelGate::Look ProgressPixelGate::LookOf(int position) const {
  return {FilledPixels(scale_, position), position > scale_.minimum};
}

void ProgressPixelGate::Start(const ProgressScale& scale, int position) {
  scale_ = scale;
  shown_ = LookOf(position);
}

bool ProgressPixelGate::Admit(int position) {
  const Look look = LookOf(position);
  if (look == shown_ && position != scale_.maximum) return false;
  shown_ = look;
  return true;
}

}  // namespace app
