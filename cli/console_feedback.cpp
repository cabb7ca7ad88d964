#include "cli/console_feedback.h"

#include <cstdlib>

#include "transfer/waveform_record.h"

namespace cli {

namespace {
constexpr int kBarCells = 40;
}  // namespace

void ConsoleFeedback::ShowProgress(bool shown) {
  if (!showBar_) return;
  if (shown) {
    barVisible_ = true;
    drawnCells_ = -1;
    Draw();
  } else {
    ClearBar();
  }
}

void ConsoleFeedback::SetProgressPosition(int position) {
  position_ = position;
  // Redraw only when the bar visibly changes: 4096 writes to a slow
  // terminal would cost more than the bus.
  if (barVisible_ && position * kBarCells / transfer::kSampleCount != drawnCells_) Draw();
}

void ConsoleFeedback::Draw() {
  const int cells = position_ * kBarCells / transfer::kSampleCount;
  char bar[kBarCells + 1];
  for (int k = 0; k < kBarCells; ++k) bar[k] = k < cells ? '#' : '.';
  bar[kBarCells] = '\0';
  std::fprintf(out_, "\r[%s] %3d%%", bar, position_ * 100 / transfer::kSampleCount);
  std::fflush(out_);
  drawnCells_ = cells;
}

void ConsoleFeedback::ClearBar() {
  if (!barVisible_) return;
  std::fprintf(out_, "\r%*s\r", kBarCells + 8, "");
  std::fflush(out_);
  barVisible_ = false;
}

void ConsoleFeedback::ShowErrorBox(const std::string& text) {
  ClearBar();
  // One line per line of the box.
  std::string lines = text;
  for (char& c : lines) {
    if (c == '\r') c = '\n';
  }
  std::fprintf(stderr, "%s\n", lines.c_str());
  std::fflush(stderr);
}

void ConsoleFeedback::EndProgram(int exitCode) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(exitCode);
}

}  // namespace cli
