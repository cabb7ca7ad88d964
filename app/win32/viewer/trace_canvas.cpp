#include "app/win32/viewer/trace_canvas.h"

#include <windowsx.h>

#include <algorithm>

#include "app/win32/viewer/layout_painter.h"
#include "app/win32/viewer/png_encoder.h"

namespace app::win32 {

namespace {

constexpr wchar_t kCanvasClass[] = L"NicoletTraceCanvas";
constexpr COLORREF kBoxColour = RGB(0x40, 0x40, 0x40);

POINT PointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }
plot::PixelPoint Pixel(POINT p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

void RegisterCanvasClass(WNDPROC procedure) {
  WNDCLASSEXW canvasClass{};
  canvasClass.cbSize = sizeof canvasClass;
  if (GetClassInfoExW(GetModuleHandleW(nullptr), kCanvasClass, &canvasClass)) return;
  canvasClass.style = CS_HREDRAW | CS_VREDRAW;
  canvasClass.lpfnWndProc = procedure;
  canvasClass.hInstance = GetModuleHandleW(nullptr);
  canvasClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_CROSS));
  canvasClass.lpszClassName = kCanvasClass;
  RegisterClassExW(&canvasClass);
}

}  // namespace

TraceCanvas::TraceCanvas(HWND parent, char decimalMark) : mark_(decimalMark) {
  RegisterCanvasClass(WindowProc);
  CreateWindowExW(0, kCanvasClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr,
                  GetModuleHandleW(nullptr), this);
}

TraceCanvas::~TraceCanvas() {
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

LRESULT CALLBACK TraceCanvas::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TraceCanvas*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  auto* self = reinterpret_cast<TraceCanvas*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    self->window_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

void TraceCanvas::ShowTrace(plot::Trace trace) {
  const bool wasRaw = view_ && view_->CurrentUnits() == plot::Units::kSampleSteps;
  view_.reset();
  trace_ = std::make_unique<plot::Trace>(std::move(trace));
  view_.emplace(*trace_);
  if (wasRaw) view_->SetUnits(plot::Units::kSampleSteps);
  message_.clear();
  dragging_ = Drag::kNone;
  AfterViewChange();
}

void TraceCanvas::ShowMessage(const std::string& text) {
  view_.reset();
  trace_.reset();
  message_ = text;
  dragging_ = Drag::kNone;
  AfterViewChange();
}

SIZE TraceCanvas::Size() const {
  RECT client{};
  GetClientRect(window_, &client);
  return {std::max(1L, client.right), std::max(1L, client.bottom)};
}

plot::PlotLayout TraceCanvas::Layout() const {
  const SIZE size = Size();
  return plot::LayOut(*view_, size.cx, size.cy, mark_);
}

// The plot's frame depends on the window's size alone, never on the data.
plot::PixelRect TraceCanvas::PlotRect() const { return Layout().plot; }

void TraceCanvas::Draw(HDC dc, int width, int height) const {
  if (view_) {
    PaintLayout(dc, plot::LayOut(*view_, width, height, mark_));
  } else {
    PaintRefusal(dc, RECT{0, 0, width, height}, message_);
  }
}

void TraceCanvas::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  const SIZE size = Size();
  // Drawn whole off the screen first: no flicker while zooming.
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, size.cx, size.cy);
  HGDIOBJ old = SelectObject(memory, bitmap);
  Draw(memory, size.cx, size.cy);
  if (dragging_ == Drag::kBox) {
    HPEN pen = CreatePen(PS_DOT, 1, kBoxColour);
    HGDIOBJ oldPen = SelectObject(memory, pen);
    HGDIOBJ oldBrush = SelectObject(memory, GetStockObject(NULL_BRUSH));
    Rectangle(memory, std::min(dragStart_.x, dragNow_.x), std::min(dragStart_.y, dragNow_.y),
              std::max(dragStart_.x, dragNow_.x) + 1, std::max(dragStart_.y, dragNow_.y) + 1);
    SelectObject(memory, oldBrush);
    SelectObject(memory, oldPen);
    DeleteObject(pen);
  }
  BitBlt(dc, 0, 0, size.cx, size.cy, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  EndPaint(window_, &paint);
}

std::optional<std::string> TraceCanvas::Png() const {
  const SIZE size = Size();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size.cx;
  info.bmiHeader.biHeight = -size.cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return std::nullopt;
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(memory, bitmap);
  Draw(memory, size.cx, size.cy);
  GdiFlush();
  SelectObject(memory, old);
  DeleteDC(memory);
  std::optional<std::string> png = EncodePng(bitmap);
  DeleteObject(bitmap);
  return png;
}

void TraceCanvas::AfterViewChange() {
  InvalidateRect(window_, nullptr, FALSE);
  if (onViewChanged) onViewChanged();
  POINT pointer{};
  GetCursorPos(&pointer);
  ScreenToClient(window_, &pointer);
  Readout(pointer);
}

void TraceCanvas::Readout(POINT pointer) {
  if (onReadout) onReadout(view_ ? view_->Readout(PlotRect(), Pixel(pointer), mark_) : std::string());
}

bool TraceCanvas::CarryOut(viewer::ViewCommand command) {
  if (command == viewer::ViewCommand::kDropBox && dragging_ == Drag::kBox) {
    dragging_ = Drag::kNone;
    ReleaseCapture();
    InvalidateRect(window_, nullptr, FALSE);
    return false;
  }
  if (!view_ || !viewer::CarryOut(command, *view_, PlotRect())) return false;
  AfterViewChange();
  return true;
}

void TraceCanvas::ApplyKey(viewer::ViewKey key) { CarryOut(viewer::CommandOfKey(key, dragging_ == Drag::kBox)); }

bool TraceCanvas::KeyDown(WPARAM key) {
  switch (key) {
    case VK_ESCAPE: ApplyKey(viewer::ViewKey::kEscape); return true;
    case VK_HOME: ApplyKey(viewer::ViewKey::kHome); return true;
    case VK_LEFT: ApplyKey(viewer::ViewKey::kLeft); return true;
    case VK_RIGHT: ApplyKey(viewer::ViewKey::kRight); return true;
    case VK_UP: ApplyKey(viewer::ViewKey::kUp); return true;
    case VK_DOWN: ApplyKey(viewer::ViewKey::kDown); return true;
    case VK_ADD: ApplyKey(viewer::ViewKey::kPlus); return true;
    case VK_SUBTRACT: ApplyKey(viewer::ViewKey::kMinus); return true;
    default: return false;
  }
}

// Characters rather than keys, whatever the keyboard's layout.
void TraceCanvas::Character(WPARAM character) {
  switch (character) {
    case L'+': ApplyKey(viewer::ViewKey::kPlus); break;
    case L'-': ApplyKey(viewer::ViewKey::kMinus); break;
    case L'b':
    case L'B': ApplyKey(viewer::ViewKey::kLetterB); break;
    default: break;
  }
}

void TraceCanvas::ButtonDown(Drag drag, LPARAM lParam) {
  SetFocus(window_);
  if (!view_ || dragging_ != Drag::kNone) return;
  dragging_ = drag;
  dragStart_ = dragNow_ = PointOf(lParam);
  SetCapture(window_);
}

void TraceCanvas::ButtonUp(Drag drag, LPARAM lParam) {
  if (dragging_ != drag) return;
  dragNow_ = PointOf(lParam);
  dragging_ = Drag::kNone;
  ReleaseCapture();
  if (drag == Drag::kBox && view_ && view_->ZoomToBox(PlotRect(), Pixel(dragStart_), Pixel(dragNow_))) {
    AfterViewChange();
    return;
  }
  InvalidateRect(window_, nullptr, FALSE);
}

void TraceCanvas::MouseMove(LPARAM lParam) {
  const POINT now = PointOf(lParam);
  if (dragging_ == Drag::kPan && view_) {
    view_->PanBy(PlotRect(), now.x - dragNow_.x, now.y - dragNow_.y);
    InvalidateRect(window_, nullptr, FALSE);
  } else if (dragging_ == Drag::kBox) {
    InvalidateRect(window_, nullptr, FALSE);
  }
  dragNow_ = now;
  Readout(now);
}

void TraceCanvas::Wheel(WPARAM wParam, LPARAM lParam) {
  if (!view_) return;
  POINT pointer = PointOf(lParam);  // on the screen
  ScreenToClient(window_, &pointer);
  view_->ZoomAround(PlotRect(), Pixel(pointer), viewer::WheelZoomFactor(GET_WHEEL_DELTA_WPARAM(wParam)));
  AfterViewChange();
}

LRESULT TraceCanvas::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN:
      if (KeyDown(wParam)) return 0;
      break;
    case WM_CHAR: Character(wParam); return 0;
    case WM_LBUTTONDOWN: ButtonDown(Drag::kBox, lParam); return 0;
    case WM_LBUTTONUP: ButtonUp(Drag::kBox, lParam); return 0;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: ButtonDown(Drag::kPan, lParam); return 0;
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: ButtonUp(Drag::kPan, lParam); return 0;
    case WM_CAPTURECHANGED:
      if (dragging_ != Drag::kNone && reinterpret_cast<HWND>(lParam) != window_) {
        dragging_ = Drag::kNone;
        InvalidateRect(window_, nullptr, FALSE);
      }
      return 0;
    case WM_MOUSEMOVE: MouseMove(lParam); return 0;
    case WM_MOUSEWHEEL: Wheel(wParam, lParam); return 0;
    default: break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace app::win32
