// Which positions of a transfer's progress bar are worth showing. A bar
// 305 pixels wide has some thirteen positions a pixel over a transfer of
// 4096 reads: a position that fills as many pixels as the one on the screen
// looks the same, and painting it would only slow the transfer down.
#pragma once

namespace app {

// How a toolkit's bar turns a position into filled pixels: in proportion,
// rounded down or to the nearest pixel, or in whole chunks of `chunkWidth`,
// as many as fit the width and one more, the last one cut to the width
// (Qt's classic styles).
enum class FillRounding { kDown, kNearest, kWholeChunks };

struct ProgressScale {
  int minimum;
  int maximum;
  int pixels;  // the width that the fill grows across
  FillRounding rounding;
  int chunkWidth = 1;  // for kWholeChunks; a chunk of one pixel fills as kDown
};

// The pixels filled at `position`, which counts as the nearest end of the
// range when it lies outside it.
int FilledPixels(const ProgressScale& scale, int position);

class ProgressPixelGate {
 public:
  // Starts over on a bar of `scale` that shows `position`.
  void Start(const ProgressScale& scale, int position);

  // Whether `position` is to be shown: it fills another number of pixels
  // than the position shown, it leaves the minimum or goes back to it (a
  // bar begun draws its fill's edge even before the first whole pixel), or
  // it is the end of the range, which the bar's value must reach. A
  // position to show becomes the one shown.
  bool Admit(int position);

 private:
  struct Look {
    int pixels;
    bool begun;
    bool operator==(const Look&) const = default;
  };
  Look LookOf(int position) const;

  ProgressScale scale_{0, 0, 0, FillRounding::kDown};
  Look shown_{0, false};
};

}  // namespace app
