// The plot as a child window: the trace drawn as the core lays it out, a
// box to zoom into, the wheel, a drag to pan, the keys of window_keys.h,
// and the readout under the pointer. Without a trace it shows one sentence
// in its place (no file yet, or why the file was refused).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plot/plot_layout.h"
#include "plot/trace.h"
#include "plot/view_state.h"
#include "viewer/window_keys.h"

namespace app::win32 {

class TraceCanvas {
 public:
  TraceCanvas(HWND parent, char decimalMark);
  ~TraceCanvas();
  TraceCanvas(const TraceCanvas&) = delete;
  TraceCanvas& operator=(const TraceCanvas&) = delete;

  HWND Window() const { return window_; }

  // Shows `trace` whole, in the units shown before when it has them.
  void ShowTrace(plot::Trace trace);
  // Shows `text` (UTF-8) and no plot.
  void ShowMessage(const std::string& text);

  // The view shown; none without a trace.
  const plot::ViewState* View() const { return view_ ? &*view_ : nullptr; }
  // The picture as drawn now; a trace must be shown.
  plot::PlotLayout Layout() const;
  // The picture as a PNG file's bytes, without the box being drawn;
  // nothing when it could not be made.
  std::optional<std::string> Png() const;

  // A command of the menus or the keys; false when the view stayed as it was.
  bool CarryOut(viewer::ViewCommand command);

  // Told the readout under the pointer (UTF-8; empty: none), and that the
  // view changed (units, zoom, trace).
  std::function<void(const std::string&)> onReadout;
  std::function<void()> onViewChanged;

 private:
  enum class Drag { kNone, kBox, kPan };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  SIZE Size() const;
  plot::PixelRect PlotRect() const;
  void Draw(HDC dc, int width, int height) const;
  void Paint();
  void AfterViewChange();
  void Readout(POINT pointer);

  void ApplyKey(viewer::ViewKey key);
  bool KeyDown(WPARAM key);
  void Character(WPARAM character);
  void ButtonDown(Drag drag, LPARAM lParam);
  void ButtonUp(Drag drag, LPARAM lParam);
  void MouseMove(LPARAM lParam);
  void Wheel(WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  const char mark_;
  std::unique_ptr<plot::Trace> trace_;
  std::optional<plot::ViewState> view_;  // set with a trace
  std::string message_;                  // otherwise: what is shown
  Drag dragging_ = Drag::kNone;
  POINT dragStart_{};
  POINT dragNow_{};
};

}  // namespace app::win32
