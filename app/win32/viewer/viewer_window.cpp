#include "app/win32/viewer/viewer_window.h"

#include <windows.h>
#include <windowsx.h>
#include <commctrl.h>
#include <commdlg.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/win32/message_boxes.h"
#include "app/win32/resource_ids.h"
#include "app/win32/save_dialog.h"
#include "app/win32/viewer/file_stamp.h"
#include "app/win32/viewer/plot_painter.h"
#include "app/win32/viewer/png_encoder.h"
#include "app/win32/wide_text.h"
#include "numbers/decimal_mark.h"
#include "plot/export_reader.h"
#include "plot/plot_layout.h"
#include "plot/svg_writer.h"
#include "plot/view_state.h"
#include "transfer/export_file.h"
#include "transfer/file_system.h"
#include "transfer/transfer_error.h"
#include "viewer/svg_export.h"
#include "viewer/window_keys.h"
#include "viewer/window_texts.h"

namespace app::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"NicoletViewer";
constexpr UINT_PTR kFollowTimer = 1;
// How often the window looks at its file: a replaced export shows within
// half a second, and a look costs one open without access.
constexpr UINT kFollowMilliseconds = 500;

enum MenuId : UINT {
  kMenuOpen = 100,
  kMenuPng,
  kMenuSvg,
  kMenuQuit,
  kMenuWholeTrace,
  kMenuRawUnits,
};

// A name in the ANSI code page, as the core's file calls take it, as text
// for the screen.
std::string AnsiToUtf8(const std::string& ansi) {
  const int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), length);
  return Utf8(wide);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithExtension(const std::string& path, const char* extension) {
  const std::string name = BaseName(path);
  const std::size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + extension;
}

// The dialogs' filter list: each filter's name with its patterns, then the
// patterns alone, every text ended by a NUL and the list by one more.
std::wstring FilterText(const std::vector<viewer::FileFilter>& filters) {
  std::wstring text;
  for (const viewer::FileFilter& filter : filters) {
    std::string patterns;
    for (const std::string& pattern : filter.patterns) patterns += (patterns.empty() ? "" : ";") + pattern;
    text += Wide(filter.name + " (" + patterns + ")");
    text.push_back(L'\0');
    text += Wide(patterns);
    text.push_back(L'\0');
  }
  text.push_back(L'\0');
  return text;
}

class ViewerWindow {
  enum class Drag { kNone, kBox, kPan };

 public:
  explicit ViewerWindow(std::string file) : mark_(numbers::ReadSystemDecimalMark()) {
    Create();
    if (!file.empty()) Open(file);
    UpdateTitle();
  }
  ~ViewerWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  ViewerWindow(const ViewerWindow&) = delete;
  ViewerWindow& operator=(const ViewerWindow&) = delete;

  int Run() {
    MSG message;
    while (window_ != nullptr) {
      const BOOL got = GetMessageW(&message, nullptr, 0, 0);
      if (got == 0 || got == -1) break;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return 0;
  }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* self = static_cast<ViewerWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      self->window_ = window;
    }
    auto* self = reinterpret_cast<ViewerWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || message == WM_NCDESTROY) return DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(window, message, wParam, lParam);
  }

  void Create() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_CROSS));
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(NICOLET_ICON_RESOURCE));
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);

    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, kMenuOpen, Wide(std::string(viewer::kOpenItem) + "\tCtrl+O").c_str());
    AppendMenuW(file, MF_STRING, kMenuPng, Wide(viewer::kExportPngItem).c_str());
    AppendMenuW(file, MF_STRING, kMenuSvg, Wide(viewer::kExportSvgItem).c_str());
    AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(file, MF_STRING, kMenuQuit, Wide(viewer::kQuitItem).c_str());
    HMENU view = CreatePopupMenu();
    AppendMenuW(view, MF_STRING, kMenuWholeTrace, Wide(std::string(viewer::kWholeTraceItem) + "\t" + viewer::kWholeTraceKey).c_str());
    AppendMenuW(view, MF_STRING, kMenuRawUnits, Wide(std::string(viewer::kRawUnitsItem) + "\t" + viewer::kRawUnitsKey).c_str());
    menu_ = CreateMenu();
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(file), Wide(viewer::kFileMenu).c_str());
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(view), Wide(viewer::kViewMenu).c_str());

    CreateWindowExW(0, kWindowClass, Wide(viewer::WindowTitle("")).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                    CW_USEDEFAULT, CW_USEDEFAULT, 800, 600, nullptr, menu_, instance, this);
    status_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                              window_, nullptr, instance, nullptr);
    SizeForTheHeadlessDrawing();
    SetTimer(window_, kFollowTimer, kFollowMilliseconds, nullptr);
    ShowWindow(window_, SW_SHOWNORMAL);
  }

  // The drawing opens at the size --svg draws at, so that both pictures are
  // the same at first; never larger than the screen's work area.
  void SizeForTheHeadlessDrawing() {
    RECT window{}, area{};
    GetWindowRect(window_, &window);
    const RECT drawing = DrawingArea();
    int width = (window.right - window.left) + viewer::kSvgWidth - (drawing.right - drawing.left);
    int height = (window.bottom - window.top) + viewer::kSvgHeight - (drawing.bottom - drawing.top);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    width = std::min<int>(width, area.right - area.left);
    height = std::min<int>(height, area.bottom - area.top);
    SetWindowPos(window_, nullptr, area.left, area.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // The client area above the status bar.
  RECT DrawingArea() const {
    RECT client{}, status{};
    GetClientRect(window_, &client);
    if (status_ != nullptr && GetWindowRect(status_, &status)) client.bottom -= status.bottom - status.top;
    if (client.bottom < client.top) client.bottom = client.top;
    return client;
  }

  plot::PlotLayout CurrentLayout() const {
    const RECT area = DrawingArea();
    return plot::LayOut(*view_, std::max(1L, area.right), std::max(1L, area.bottom), mark_);
  }

  plot::PixelRect PlotRect() const { return CurrentLayout().plot; }

  // ---- The file.

  void Open(const std::string& path) {
    path_ = path;
    removed_ = false;
    Load();
  }

  void Load() {
    const FileStamp stamp = StampOf(path_);
    plot::ExportReading reading = plot::ReadExportFile(path_);
    shown_ = stamp;
    const bool wasRaw = view_ && view_->CurrentUnits() == plot::Units::kSampleSteps;
    view_.reset();
    trace_.reset();
    if (reading.trace) {
      reading.trace->title = AnsiToUtf8(reading.trace->title);
      trace_ = std::make_unique<plot::Trace>(std::move(*reading.trace));
      view_.emplace(*trace_);
      if (wasRaw) view_->SetUnits(plot::Units::kSampleSteps);
      refusal_.clear();
    } else {
      refusal_ = AnsiToUtf8(reading.refusal);
    }
    CheckRawUnitsItem();
    SetStatus(0, "");
    SetStatus(1, "");
    InvalidateRect(window_, nullptr, FALSE);
  }

  // A replaced file is read again; a file gone keeps its last picture.
  void Follow() {
    if (path_.empty()) return;
    const FileStamp stamp = StampOf(path_);
    if (!stamp.present) {
      if (!removed_) SetStatus(1, viewer::kFileGone);
      removed_ = true;
      return;
    }
    if (removed_ || !(stamp == shown_)) {
      removed_ = false;
      Load();
      SetStatus(1, viewer::kFileReloaded);
    }
  }

  void UpdateTitle() {
    SetWindowTextW(window_, Wide(viewer::WindowTitle(path_.empty() ? std::string() : AnsiToUtf8(BaseName(path_)))).c_str());
  }

  void SetStatus(int part, const std::string& text) {
    SendMessageW(status_, SB_SETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(Wide(text).c_str()));
  }

  void CheckRawUnitsItem() {
    const bool raw = view_ && view_->CurrentUnits() == plot::Units::kSampleSteps;
    CheckMenuItem(menu_, kMenuRawUnits, MF_BYCOMMAND | (raw ? MF_CHECKED : MF_UNCHECKED));
  }

  // ---- Drawing.

  void Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    const RECT area = DrawingArea();
    const int width = std::max(1L, area.right), height = std::max(1L, area.bottom);
    // Drawn whole off the screen first: no flicker while zooming.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    Draw(memory, width, height);
    if (dragging_ == Drag::kBox) {
      HPEN pen = CreatePen(PS_DOT, 1, RGB(0x40, 0x40, 0x40));
      HGDIOBJ oldPen = SelectObject(memory, pen);
      HGDIOBJ oldBrush = SelectObject(memory, GetStockObject(NULL_BRUSH));
      Rectangle(memory, std::min(dragStart_.x, dragNow_.x), std::min(dragStart_.y, dragNow_.y),
                std::max(dragStart_.x, dragNow_.x) + 1, std::max(dragStart_.y, dragNow_.y) + 1);
      SelectObject(memory, oldBrush);
      SelectObject(memory, oldPen);
      DeleteObject(pen);
    }
    BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(window_, &paint);
  }

  void Draw(HDC dc, int width, int height) const {
    const RECT area{0, 0, width, height};
    if (view_) {
      PaintLayout(dc, plot::LayOut(*view_, width, height, mark_));
    } else {
      PaintRefusal(dc, area, path_.empty() ? std::string(viewer::kNoFileYet) : refusal_);
    }
  }

  // ---- The operator.

  void ApplyKey(viewer::ViewKey key) {
    if (!view_) return;
    const viewer::ViewCommand command = viewer::CommandOfKey(key, dragging_ == Drag::kBox);
    if (command == viewer::ViewCommand::kDropBox) {
      dragging_ = Drag::kNone;
      ReleaseCapture();
      InvalidateRect(window_, nullptr, FALSE);
      return;
    }
    if (viewer::CarryOut(command, *view_, PlotRect())) {
      CheckRawUnitsItem();
      InvalidateRect(window_, nullptr, FALSE);
    }
  }

  bool KeyDown(WPARAM key) {
    if (key == 'O' && GetKeyState(VK_CONTROL) < 0) {
      AskForFile();
      return true;
    }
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
  void Character(WPARAM character) {
    switch (character) {
      case L'+': ApplyKey(viewer::ViewKey::kPlus); break;
      case L'-': ApplyKey(viewer::ViewKey::kMinus); break;
      case L'b':
      case L'B': ApplyKey(viewer::ViewKey::kLetterB); break;
      default: break;
    }
  }

  static POINT PointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }
  static plot::PixelPoint Pixel(POINT p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

  void ButtonDown(Drag drag, LPARAM lParam) {
    SetFocus(window_);
    if (!view_ || dragging_ != Drag::kNone) return;
    dragging_ = drag;
    dragStart_ = dragNow_ = PointOf(lParam);
    SetCapture(window_);
  }

  void ButtonUp(Drag drag, LPARAM lParam) {
    if (dragging_ != drag) return;
    dragNow_ = PointOf(lParam);
    dragging_ = Drag::kNone;
    ReleaseCapture();
    if (drag == Drag::kBox && view_) view_->ZoomToBox(PlotRect(), Pixel(dragStart_), Pixel(dragNow_));
    InvalidateRect(window_, nullptr, FALSE);
  }

  void MouseMove(LPARAM lParam) {
    const POINT now = PointOf(lParam);
    if (dragging_ == Drag::kPan && view_) {
      view_->PanBy(PlotRect(), now.x - dragNow_.x, now.y - dragNow_.y);
      InvalidateRect(window_, nullptr, FALSE);
    } else if (dragging_ == Drag::kBox) {
      InvalidateRect(window_, nullptr, FALSE);
    }
    dragNow_ = now;
    SetStatus(0, view_ ? view_->Readout(PlotRect(), Pixel(now), mark_) : std::string());
  }

  void Wheel(WPARAM wParam, LPARAM lParam) {
    if (!view_) return;
    POINT pointer = PointOf(lParam);  // on the screen
    ScreenToClient(window_, &pointer);
    view_->ZoomAround(PlotRect(), Pixel(pointer), viewer::WheelZoomFactor(GET_WHEEL_DELTA_WPARAM(wParam)));
    SetStatus(0, view_->Readout(PlotRect(), Pixel(pointer), mark_));
    InvalidateRect(window_, nullptr, FALSE);
  }

  // ---- Files chosen in dialogs.

  std::optional<std::string> AskName(bool save, const std::vector<viewer::FileFilter>& filters,
                                     const std::string& suggested, const wchar_t* extension) {
    std::wstring name = Wide(suggested);
    name.resize(MAX_PATH * 4, L'\0');
    const std::wstring filterText = FilterText(filters);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_;
    dialog.lpstrFilter = filterText.c_str();
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrDefExt = extension;
    dialog.Flags = OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                   (save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen) return std::nullopt;
    return SystemAnsi(name.c_str());
  }

  void AskForFile() {
    if (const auto chosen = AskName(false, viewer::OpenFilters(), "", L"txt")) {
      Open(*chosen);
      UpdateTitle();
    }
  }

  void Export(bool png) {
    if (!view_) return;
    const auto chosen = AskName(true, {png ? viewer::PngFilter() : viewer::SvgFilter()}, WithExtension(path_, png ? ".png" : ".svg"),
                                png ? L"png" : L"svg");
    if (!chosen) return;
    const RECT area = DrawingArea();
    const int width = std::max(1L, area.right), height = std::max(1L, area.bottom);
    std::string bytes;
    if (png) {
      const std::optional<std::string> encoded = PictureAsPng(width, height);
      if (!encoded) {
        ShowMessageBox(window_, BoxKind::kError, viewer::WindowTitle(""),
                       viewer::ExportFailure("l'image PNG n'a pas pu être faite", AnsiToUtf8(*chosen)));
        return;
      }
      bytes = *encoded;
    } else {
      bytes = plot::SvgDocument(plot::LayOut(*view_, width, height, mark_));
    }
    // Written beside the target and put in its place only once whole.
    try {
      transfer::ExportFile file(transfer::fs::OpenExportTarget(*chosen));
      file.Write(bytes);
      file.Commit();
    } catch (const transfer::FileError& failure) {
      ShowMessageBox(window_, BoxKind::kError, viewer::WindowTitle(""),
                     viewer::ExportFailure(AnsiToUtf8(failure.what()), AnsiToUtf8(*chosen)));
    }
  }

  // The window's picture, without the box being drawn.
  std::optional<std::string> PictureAsPng(int width, int height) const {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return std::nullopt;
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    Draw(memory, width, height);
    GdiFlush();
    SelectObject(memory, old);
    DeleteDC(memory);
    std::optional<std::string> png = EncodePng(bitmap);
    DeleteObject(bitmap);
    return png;
  }

  void Command(UINT id) {
    switch (id) {
      case kMenuOpen: AskForFile(); break;
      case kMenuPng: Export(true); break;
      case kMenuSvg: Export(false); break;
      case kMenuQuit: DestroyWindow(window_); break;
      case kMenuWholeTrace: ApplyKey(viewer::ViewKey::kHome); break;
      case kMenuRawUnits: ApplyKey(viewer::ViewKey::kLetterB); break;
      default: break;
    }
  }

  void Layout() {
    SendMessageW(status_, WM_SIZE, 0, 0);
    RECT client{};
    GetClientRect(window_, &client);
    const int parts[] = {std::max(1, static_cast<int>(client.right) * 3 / 5), -1};
    SendMessageW(status_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
    InvalidateRect(window_, nullptr, FALSE);
  }

  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_PAINT: Paint(); return 0;
      case WM_ERASEBKGND: return 1;
      case WM_SIZE: Layout(); return 0;
      case WM_TIMER:
        if (wParam == kFollowTimer) Follow();
        return 0;
      case WM_COMMAND: Command(LOWORD(wParam)); return 0;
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
      case WM_DESTROY:
        KillTimer(window_, kFollowTimer);
        window_ = nullptr;
        PostQuitMessage(0);
        return 0;
      default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
  HWND status_ = nullptr;
  HMENU menu_ = nullptr;
  char mark_;
  std::string path_;  // ANSI code page
  FileStamp shown_;   // the file as it was when last read
  bool removed_ = false;
  std::unique_ptr<plot::Trace> trace_;
  std::optional<plot::ViewState> view_;  // set when the file was read
  std::string refusal_;                  // otherwise: why
  Drag dragging_ = Drag::kNone;
  POINT dragStart_{};
  POINT dragNow_{};
};

}  // namespace

}  // namespace app::win32

namespace viewer {

int RunViewerWindow(const std::string& file) {
  app::win32::ViewerWindow window(file);
  return window.Run();
}

}  // namespace viewer
