#include "app/win32/viewer/viewer_window.h"

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/win32/message_boxes.h"
#include "app/win32/resource_ids.h"
#include "app/win32/viewer/followed_file.h"
#include "app/win32/viewer/trace_canvas.h"
#include "app/win32/wide_text.h"
#include "numbers/decimal_mark.h"
#include "plot/export_reader.h"
#include "viewer/reload_rule.h"
#include "viewer/svg_export.h"
#include "viewer/window_keys.h"
#include "viewer/window_texts.h"

namespace app::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"NicoletViewer";
constexpr UINT_PTR kFollowTimer = 1;

// The status bar's parts: the readout (and passing notices), then the file.
constexpr int kReadoutPart = 0;
constexpr int kFilePart = 1;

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
 public:
  explicit ViewerWindow(const std::string& file) : mark_(numbers::ReadSystemDecimalMark()) {
    Create();
    if (file.empty()) {
      canvas_->ShowMessage(viewer::kNoFileYet);
    } else {
      OpenFile(file);
    }
  }
  ~ViewerWindow() {
    canvas_.reset();
    if (window_ != nullptr) DestroyWindow(window_);
    if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
  }
  ViewerWindow(const ViewerWindow&) = delete;
  ViewerWindow& operator=(const ViewerWindow&) = delete;

  int Run() {
    MSG message;
    while (window_ != nullptr) {
      const BOOL got = GetMessageW(&message, nullptr, 0, 0);
      if (got == 0 || got == -1) break;
      if (TranslateAcceleratorW(window_, accelerators_, &message)) continue;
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

  // ---- Menus.

  void Create() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(NICOLET_ICON_RESOURCE));
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);

    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, kMenuOpen, Wide(std::string(viewer::kOpenItem) + "\tCtrl+O").c_str());
    AppendMenuW(file, MF_STRING, kMenuPng, Wide(viewer::kExportPngItem).c_str());
    AppendMenuW(file, MF_STRING, kMenuSvg, Wide(viewer::kExportSvgItem).c_str());
    AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(file, MF_STRING, kMenuQuit, Wide(viewer::kQuitItem).c_str());
    // The plot takes these keys itself (window_keys.h); the menu names them.
    HMENU view = CreatePopupMenu();
    AppendMenuW(view, MF_STRING, kMenuWholeTrace,
                Wide(std::string(viewer::kWholeTraceItem) + "\t" + viewer::kWholeTraceKey).c_str());
    AppendMenuW(view, MF_STRING, kMenuRawUnits,
                Wide(std::string(viewer::kRawUnitsItem) + "\t" + viewer::kRawUnitsKey).c_str());
    menu_ = CreateMenu();
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(file), Wide(viewer::kFileMenu).c_str());
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(view), Wide(viewer::kViewMenu).c_str());
    ACCEL open{FCONTROL | FVIRTKEY, 'O', kMenuOpen};
    accelerators_ = CreateAcceleratorTableW(&open, 1);

    CreateWindowExW(0, kWindowClass, Wide(viewer::WindowTitle("")).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                    CW_USEDEFAULT, CW_USEDEFAULT, 800, 600, nullptr, menu_, instance, this);
    status_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                              window_, nullptr, instance, nullptr);
    canvas_ = std::make_unique<TraceCanvas>(window_, mark_);
    canvas_->onReadout = [this](const std::string& readout) { SetStatus(kReadoutPart, readout); };
    canvas_->onViewChanged = [this] { ShowViewState(); };
    SizeForTheHeadlessDrawing();
    SetTimer(window_, kFollowTimer, kFollowMilliseconds, nullptr);
    ShowWindow(window_, SW_SHOWNORMAL);
    SetFocus(canvas_->Window());
  }

  void ShowViewState() {
    const plot::ViewState* view = canvas_ ? canvas_->View() : nullptr;
    const bool shown = view != nullptr;
    const UINT enabled = MF_BYCOMMAND | (shown ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(menu_, kMenuPng, enabled);
    EnableMenuItem(menu_, kMenuSvg, enabled);
    EnableMenuItem(menu_, kMenuWholeTrace, enabled);
    const bool both = shown && view->Shown().HasVolts() && view->Shown().HasSteps();
    EnableMenuItem(menu_, kMenuRawUnits, MF_BYCOMMAND | (both ? MF_ENABLED : MF_GRAYED));
    const bool raw = shown && view->CurrentUnits() == plot::Units::kSampleSteps;
    CheckMenuItem(menu_, kMenuRawUnits, MF_BYCOMMAND | (raw ? MF_CHECKED : MF_UNCHECKED));
    SetStatus(kFilePart, viewer::FileStateText(view, reload_.Gone()));
  }

  void Command(UINT id) {
    switch (id) {
      case kMenuOpen: AskForFile(); break;
      case kMenuPng: AskForPicture(true); break;
      case kMenuSvg: AskForPicture(false); break;
      case kMenuQuit: DestroyWindow(window_); break;
      case kMenuWholeTrace: canvas_->CarryOut(viewer::ViewCommand::kWholeTrace); break;
      case kMenuRawUnits: canvas_->CarryOut(viewer::ViewCommand::kToggleRawUnits); break;
      default: break;
    }
  }

  // ---- The followed file.

  void OpenFile(const std::string& path) {
    reload_.Restart();
    followed_.Follow(path);
    Reload();
  }

  // Looks at the followed file again; what follows is the reload rule's.
  void Reload() {
    const std::optional<std::string> bytes = followed_.Bytes();
    const viewer::FileNews news = reload_.Look(bytes);
    if (!viewer::IsNewPicture(news)) {
      ShowViewState();
      return;
    }
    // The bytes just looked at are the ones drawn; a file that cannot be
    // read is left to the core, whose sentence says so.
    const std::string& path = followed_.Path();
    plot::ExportReading reading = bytes ? plot::ReadExport(*bytes, BaseName(path)) : plot::ReadExportFile(path);
    SetWindowTextW(window_, Wide(viewer::WindowTitle(AnsiToUtf8(BaseName(path)))).c_str());
    if (reading.trace) {
      reading.trace->title = AnsiToUtf8(reading.trace->title);
      canvas_->ShowTrace(std::move(*reading.trace));
    } else {
      canvas_->ShowMessage(AnsiToUtf8(reading.refusal));
    }
    SetStatus(kReadoutPart, news == viewer::FileNews::kReplaced ? viewer::kFileReloaded : "");
    ShowViewState();
  }

  // ---- Dialogs.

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
    if (const auto chosen = AskName(false, viewer::OpenFilters(), "", L"txt")) OpenFile(*chosen);
  }

  void AskForPicture(bool png) {
    if (canvas_->View() == nullptr) return;
    const auto chosen = AskName(true, {png ? viewer::PngFilter() : viewer::SvgFilter()},
                                WithExtension(followed_.Path(), png ? ".png" : ".svg"), png ? L"png" : L"svg");
    if (!chosen) return;
    const std::string failure = png ? WritePng(*chosen) : WriteSvg(*chosen);
    if (!failure.empty()) ShowMessageBox(window_, BoxKind::kError, viewer::WindowTitle(""), failure);
  }

  // ---- PNG and SVG: the picture as shown; empty when written, else why not.

  std::string WritePng(const std::string& path) const {
    const std::optional<std::string> png = canvas_->Png();
    const std::string reason = png ? viewer::WritePictureFile(*png, path) : viewer::kPngNotMade;
    return reason.empty() ? reason : viewer::ExportFailure(reason, AnsiToUtf8(path));
  }

  std::string WriteSvg(const std::string& path) const {
    const std::string reason = viewer::WriteSvgOfLayout(canvas_->Layout(), path);
    return reason.empty() ? reason : viewer::ExportFailure(reason, AnsiToUtf8(path));
  }

  // ---- The window's parts.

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

  void Layout() {
    SendMessageW(status_, WM_SIZE, 0, 0);
    RECT client{};
    GetClientRect(window_, &client);
    const int parts[] = {std::max(1, static_cast<int>(client.right) * 3 / 5), -1};
    SendMessageW(status_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
    if (canvas_) {
      const RECT drawing = DrawingArea();
      MoveWindow(canvas_->Window(), 0, 0, drawing.right, drawing.bottom, TRUE);
    }
  }

  void SetStatus(int part, const std::string& text) {
    SendMessageW(status_, SB_SETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(Wide(text).c_str()));
  }

  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_SIZE: Layout(); return 0;
      case WM_SETFOCUS:
        if (canvas_) SetFocus(canvas_->Window());
        return 0;
      case WM_TIMER:
        if (wParam == kFollowTimer && followed_.Touched()) Reload();
        return 0;
      case WM_COMMAND: Command(LOWORD(wParam)); return 0;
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
  HACCEL accelerators_ = nullptr;
  const char mark_;
  std::unique_ptr<TraceCanvas> canvas_;
  FollowedFile followed_;
  viewer::ReloadRule reload_;
};

}  // namespace

int RunViewerWindow(const std::string& file) {
  ViewerWindow window(file);
  return window.Run();
}

}  // namespace app::win32
