#include <windows.h>

#include "transfer/file_error_text.h"
#include "transfer/file_system.h"
#include "transfer/transfer_error.h"

namespace transfer::fs {

namespace {

[[noreturn]] void ThrowFileError(DWORD error) {
  const int code = static_cast<int>(error);
  throw FileError(FileErrorText(code), code);
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash + 1);
}

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

ExportTarget CheckExportTarget(const std::string& path) {
  if (path.empty()) ThrowFileError(ERROR_PATH_NOT_FOUND);
  ExportTarget target;
  target.path = path;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) ThrowFileError(error);
    return target;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) ThrowFileError(ERROR_ACCESS_DENIED);
  // Opening for writing without cutting tells whether we may replace it
  // (read-only attribute, rights, another program holding it).
  HANDLE probe = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) ThrowFileError(GetLastError());
  CloseHandle(probe);
  target.exists = true;
  target.mode = attributes;
  return target;
}

TempFile CreateTempFileBeside(const ExportTarget& target) {
  char name[MAX_PATH];
  if (GetTempFileNameA(FolderOf(target.path).c_str(), "n2k", 0, name) == 0) ThrowFileError(GetLastError());
  HANDLE handle = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    DeleteFileA(name);
    ThrowFileError(error);
  }
  TempFile file;
  file.handle = reinterpret_cast<std::intptr_t>(handle);
  file.path = name;
  return file;
}

void WriteBytes(TempFile& file, const char* bytes, std::size_t count) {
  while (count > 0) {
    const DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
    DWORD written = 0;
    if (!WriteFile(AsHandle(file.handle), bytes, chunk, &written, nullptr)) ThrowFileError(GetLastError());
    bytes += written;
    count -= written;
  }
}

void CloseFile(TempFile& file) {
  HANDLE handle = AsHandle(file.handle);
  file.handle = -1;
  if (!CloseHandle(handle)) ThrowFileError(GetLastError());
}

void ReplaceTarget(const TempFile& file, const ExportTarget& target) {
  if (target.exists) SetFileAttributesA(file.path.c_str(), target.mode & ~FILE_ATTRIBUTE_DIRECTORY);
  if (!MoveFileExA(file.path.c_str(), target.path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    ThrowFileError(GetLastError());
}

void DiscardTempFile(TempFile& file) noexcept {
  if (file.handle != -1) {
    CloseHandle(AsHandle(file.handle));
    file.handle = -1;
  }
  if (!file.path.empty()) {
    DeleteFileA(file.path.c_str());
    file.path.clear();
  }
}

}  // namespace transfer::fs
