#include "app/win32/wide_text.h"

#include <vector>

#include "app/unwritable_text.h"

namespace app::win32 {

namespace {

// `refusedIn`, when given, names the code page in the refusal of a
// character it has no single byte for; otherwise that character is a '?'.
std::string Narrow(UINT codePage, DWORD flags, std::wstring_view text, bool checkEach, const char* refusedIn = nullptr) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t k = 0; k < text.size();) {
    // A surrogate pair is one character and gets one '?' at most.
    const std::size_t units =
        (text[k] >= 0xD800 && text[k] <= 0xDBFF && k + 1 < text.size() && text[k + 1] >= 0xDC00 && text[k + 1] <= 0xDFFF)
            ? 2
            : 1;
    char out[8];
    BOOL usedDefault = FALSE;
    const int written = WideCharToMultiByte(codePage, flags, text.data() + k, static_cast<int>(units), out,
                                            sizeof out, "?", checkEach ? &usedDefault : nullptr);
    if (written == 1 && !usedDefault) {
      bytes.push_back(out[0]);
    } else if (written > 1 && !checkEach) {
      bytes.append(out, static_cast<std::size_t>(written));
    } else if (refusedIn != nullptr) {
      throw UnwritableTextError(Utf8(text.substr(k, units)), refusedIn);
    } else {
      bytes.push_back('?');
    }
    k += units;
  }
  return bytes;
}

}  // namespace

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
  return text;
}

std::string Utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
  return bytes;
}

std::string Windows1252(std::wstring_view text) { return Narrow(1252, WC_NO_BEST_FIT_CHARS, text, true, "Windows-1252"); }

std::string SystemAnsi(std::wstring_view text) { return Narrow(CP_ACP, WC_NO_BEST_FIT_CHARS, text, false); }

std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
  const int read = GetWindowTextW(window, buffer.data(), length + 1);
  return std::wstring(buffer.data(), static_cast<std::size_t>(read > 0 ? read : 0));
}

}  // namespace app::win32
