#include "app/win32/viewer/file_stamp.h"

namespace app::win32 {

bool FileStamp::operator==(const FileStamp& other) const {
  return present == other.present && volume == other.volume && indexHigh == other.indexHigh &&
         indexLow == other.indexLow && sizeHigh == other.sizeHigh && sizeLow == other.sizeLow &&
         written.dwLowDateTime == other.written.dwLowDateTime &&
         written.dwHighDateTime == other.written.dwHighDateTime;
}

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return stamp;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    stamp.present = true;
    stamp.volume = info.dwVolumeSerialNumber;
    stamp.indexHigh = info.nFileIndexHigh;
    stamp.indexLow = info.nFileIndexLow;
    stamp.sizeHigh = info.nFileSizeHigh;
    stamp.sizeLow = info.nFileSizeLow;
    stamp.written = info.ftLastWriteTime;
  }
  CloseHandle(file);
  return stamp;
}

}  // namespace app::win32
