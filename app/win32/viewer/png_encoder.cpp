#include "app/win32/viewer/png_encoder.h"

#include <objidl.h>
// GDI+'s headers use min and max without declaring them.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

namespace app::win32 {

namespace {

// GDI+'s own PNG encoder.
constexpr CLSID kPngEncoder = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

class GdiplusSession {
 public:
  GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    ok_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
  }
  ~GdiplusSession() {
    if (ok_) Gdiplus::GdiplusShutdown(token_);
  }
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;
  bool Ok() const { return ok_; }

 private:
  ULONG_PTR token_ = 0;
  bool ok_ = false;
};

std::optional<std::string> StreamBytes(IStream* stream) {
  STATSTG stat{};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(stat.cbSize.QuadPart), '\0');
  LARGE_INTEGER start{};
  if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) return std::nullopt;
  ULONG read = 0;
  if (FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)) || read != bytes.size())
    return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::string> EncodePng(HBITMAP bitmap) {
  const GdiplusSession session;
  if (!session.Ok()) return std::nullopt;
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return std::nullopt;
  std::optional<std::string> bytes;
  {
    Gdiplus::Bitmap image(bitmap, nullptr);
    if (image.GetLastStatus() == Gdiplus::Ok && image.Save(stream, &kPngEncoder, nullptr) == Gdiplus::Ok)
      bytes = StreamBytes(stream);
  }
  stream->Release();
  return bytes;
}

}  // namespace app::win32
