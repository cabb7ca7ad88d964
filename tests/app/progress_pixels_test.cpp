// Which positions of a transfer the progress bar shows: those that change a
// pixel of its fill, and the end of the range.
#include "app/progress_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using app::FillRounding;
using app::ProgressScale;

struct FillCase {
  const char* label;
  ProgressScale scale;
  int position;
  int pixels;
};

void PrintTo(const FillCase& c, std::ostream* out) { *out << c.label; }

const FillCase kFillCases[] = {
    {"EmptyAtTheMinimum", {0, 4096, 301, FillRounding::kDown}, 0, 0},
    {"FullAtTheMaximum", {0, 4096, 301, FillRounding::kDown}, 4096, 301},
    {"JustBelowTheFirstPixelRoundedDown", {0, 4096, 301, FillRounding::kDown}, 13, 0},
    {"TheFirstPixelRoundedDown", {0, 4096, 301, FillRounding::kDown}, 14, 1},
    {"HalfAPixelRoundsUpToNearest", {0, 4096, 512, FillRounding::kNearest}, 4, 1},
    {"HalfAPixelRoundsDown", {0, 4096, 512, FillRounding::kDown}, 4, 0},
    {"LessThanHalfAPixelRoundsDownToNearest", {0, 4096, 512, FillRounding::kNearest}, 3, 0},
    {"ARangeThatDoesNotStartAtZero", {1, 4093, 211, FillRounding::kDown}, 2047, 105},
    {"BelowTheRangeIsEmpty", {0, 4096, 301, FillRounding::kDown}, -5, 0},
    {"AboveTheRangeIsFull", {0, 4096, 301, FillRounding::kNearest}, 5000, 301},
    {"AnEmptyRangeFillsNothing", {7, 7, 301, FillRounding::kDown}, 7, 0},
    {"NoWidthFillsNothing", {0, 4096, 0, FillRounding::kNearest}, 2048, 0},
    {"NoOverflowOnAWideRange", {-2000000000, 2000000000, 4000, FillRounding::kDown}, 1999999999, 3999},
    // Chunks of 9 across 299 pixels: 34 of them, the last one cut to 2.
    {"NoChunkBeforeTheFirstIsDue", {0, 4096, 299, FillRounding::kWholeChunks, 9}, 120, 0},
    {"TheFirstWholeChunk", {0, 4096, 299, FillRounding::kWholeChunks, 9}, 121, 9},
    {"WholeChunksUpToTheEnd", {0, 4096, 299, FillRounding::kWholeChunks, 9}, 4095, 33 * 9},
    {"TheLastChunkCutToTheWidth", {0, 4096, 299, FillRounding::kWholeChunks, 9}, 4096, 299},
    {"AWidthOfWholeChunksFillsBeforeTheEnd", {0, 4096, 297, FillRounding::kWholeChunks, 9}, 4095, 297},
    {"ChunksFromARangeThatDoesNotStartAtZero", {100, 4196, 299, FillRounding::kWholeChunks, 9}, 341, 18},
    {"AOnePixelChunkFillsAsRoundedDown", {0, 4096, 301, FillRounding::kWholeChunks, 1}, 4095, 300},
    {"ChunksWithoutWidthFillNothing", {0, 4096, 0, FillRounding::kWholeChunks, 9}, 4096, 0},
};

class ProgressFill : public testing::TestWithParam<FillCase> {};

TEST_P(ProgressFill, Pixels) { EXPECT_EQ(app::FilledPixels(GetParam().scale, GetParam().position), GetParam().pixels); }

INSTANTIATE_TEST_SUITE_P(Table, ProgressFill, testing::ValuesIn(kFillCases),
                         [](const testing::TestParamInfo<FillCase>& info) { return std::string(info.param.label); });

// The positions from `from` to `to` that the gate lets through, on a bar
// that showed `startAt`.
std::vector<int> Admitted(const ProgressScale& scale, int startAt, int from, int to) {
  app::ProgressPixelGate gate;
  gate.Start(scale, startAt);
  std::vector<int> shown;
  for (int position = from; position <= to; ++position)
    if (gate.Admit(position)) shown.push_back(position);
  return shown;
}

TEST(ProgressPixelGate, ShowsTheStartEachNewPixelAndTheEnd) {
  // Ten positions over four pixels: the first above the minimum, which
  // begins the fill, a pixel at 3, 5 and 8 (2.5 rounded down), and the end,
  // which fills the last pixel.
  EXPECT_EQ(Admitted({0, 10, 4, FillRounding::kDown}, 0, 1, 10), (std::vector<int>{1, 3, 5, 8, 10}));
  // Rounded to the nearest pixel, each pixel comes half a pixel sooner.
  EXPECT_EQ(Admitted({0, 10, 4, FillRounding::kNearest}, 0, 1, 10), (std::vector<int>{1, 2, 4, 7, 9, 10}));
}

TEST(ProgressPixelGate, EveryPixelOfAWholeTransferIsShown) {
  const ProgressScale scale{0, 4096, 301, FillRounding::kDown};
  const std::vector<int> shown = Admitted(scale, 0, 1, 4096);
  ASSERT_EQ(shown.size(), std::size_t(1 + 301));
  EXPECT_EQ(shown[0], 1);
  for (std::size_t k = 1; k < shown.size(); ++k) {
    EXPECT_EQ(app::FilledPixels(scale, shown[k]), static_cast<int>(k)) << shown[k];
    EXPECT_EQ(app::FilledPixels(scale, shown[k] - 1), static_cast<int>(k) - 1) << shown[k];
  }
}

TEST(ProgressPixelGate, EveryChunkOfAWholeTransferIsShownAndNothingBetween) {
  // The bar of Qt's classic style: a new chunk at 121, 241, ... 3976 of
  // 4096 reads, then the end.
  const ProgressScale scale{0, 4096, 299, FillRounding::kWholeChunks, 9};
  const std::vector<int> shown = Admitted(scale, 0, 1, 4096);
  ASSERT_EQ(shown.size(), std::size_t(1 + 34));
  EXPECT_EQ(shown[0], 1);
  EXPECT_EQ(shown[1], 121);
  EXPECT_EQ(shown[2], 241);
  EXPECT_EQ(shown[33], 3976);
  EXPECT_EQ(shown[34], 4096);
  for (std::size_t k = 1; k < shown.size(); ++k) {
    const int chunks = static_cast<int>(k);
    EXPECT_EQ(app::FilledPixels(scale, shown[k]), std::min(chunks * 9, 299)) << shown[k];
    EXPECT_EQ(app::FilledPixels(scale, shown[k] - 1), (chunks - 1) * 9) << shown[k];
  }
}

TEST(ProgressPixelGate, StartsOverFromThePositionShown) {
  const ProgressScale scale{0, 10, 4, FillRounding::kDown};
  // A bar left full by the last transfer and shown again from the minimum.
  app::ProgressPixelGate gate;
  gate.Start(scale, 10);
  EXPECT_TRUE(gate.Admit(1));  // begun but empty: a change from full
  gate.Start(scale, 0);
  EXPECT_TRUE(gate.Admit(1));  // the fill begins
  EXPECT_FALSE(gate.Admit(2));
  EXPECT_TRUE(gate.Admit(0));  // and ends again
  // Going back is a change too.
  gate.Start(scale, 9);
  EXPECT_TRUE(gate.Admit(4));
  EXPECT_FALSE(gate.Admit(3));
  // The end is shown even where its fill is already on the screen.
  EXPECT_TRUE(gate.Admit(10));
  EXPECT_TRUE(gate.Admit(10));
}

}  // namespace
