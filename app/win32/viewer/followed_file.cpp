#include "app/win32/viewer/followed_file.h"

namespace app::win32 {

namespace {

// Far beyond any export; the core refuses such a file by its own reading.
constexpr LONGLONG kLargestRead = 64LL << 20;

constexpr DWORD kShareFully = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

void FollowedFile::Follow(const std::string& path) {
  path_ = path;
  stamp_ = StampNow();
}

bool FollowedFile::Touched() {
  if (path_.empty()) return false;
  const Stamp now = StampNow();
  const bool changed = !(now == stamp_);
  stamp_ = now;
  return changed;
}

FollowedFile::Stamp FollowedFile::StampNow() const {
  Stamp stamp;
  HANDLE file = CreateFileA(path_.c_str(), 0, kShareFully, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return stamp;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    stamp.present = true;
    stamp.volume = info.dwVolumeSerialNumber;
    stamp.indexHigh = info.nFileIndexHigh;
    stamp.indexLow = info.nFileIndexLow;
    stamp.sizeHigh = info.nFileSizeHigh;
    stamp.sizeLow = info.nFileSizeLow;
    stamp.writtenHigh = info.ftLastWriteTime.dwHighDateTime;
    stamp.writtenLow = info.ftLastWriteTime.dwLowDateTime;
  }
  CloseHandle(file);
  return stamp;
}

std::optional<std::string> FollowedFile::Bytes() const {
  HANDLE file = CreateFileA(path_.c_str(), GENERIC_READ, kShareFully, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> bytes;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) && size.QuadPart <= kLargestRead) {
    std::string read(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t at = 0;
    DWORD count = 0;
    while (at < read.size() &&
           ReadFile(file, read.data() + at, static_cast<DWORD>(read.size() - at), &count, nullptr) && count > 0)
      at += count;
    // A file cut while it was read shows as cut; its next version comes
    // with the next look, since its stamp changes too.
    read.resize(at);
    bytes = std::move(read);
  }
  CloseHandle(file);
  return bytes;
}

}  // namespace app::win32
