#include <windows.h>

#include <string>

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

HANDLE AsHandle(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
Handle FromHandle(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

std::string FullPathOf(const std::string& path) {
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::string(full, length);
}

// Others may read the export while it is written, not write it.
constexpr DWORD kShare = FILE_SHARE_READ;

HANDLE OpenOrCreate(const std::string& path, bool& created) {
  created = false;
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, kShare, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
  if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_NOT_FOUND) return handle;
  handle = CreateFileA(path.c_str(), GENERIC_WRITE, kShare, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  created = handle != INVALID_HANDLE_VALUE;
  return handle;
}

TempFile CreateReplacement(const std::string& targetPath) {
  TempFile file;
  char name[MAX_PATH];
  if (GetTempFileNameA(FolderOf(targetPath).c_str(), "n2k", 0, name) == 0) {
    if (GetLastError() == ERROR_ACCESS_DENIED) return file;
    ThrowFileError(GetLastError());
  }
  HANDLE handle = CreateFileA(name, GENERIC_WRITE, kShare, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    DeleteFileA(name);
    if (error == ERROR_ACCESS_DENIED) return file;
    ThrowFileError(error);
  }
  file.handle = FromHandle(handle);
  file.path = name;
  return file;
}

void CloseQuietly(Handle& handle) noexcept {
  if (handle != kNoHandle) CloseHandle(AsHandle(handle));
  handle = kNoHandle;
}

void RemoveReplacement(TempFile& file) noexcept {
  CloseQuietly(file.handle);
  if (!file.path.empty()) DeleteFileA(file.path.c_str());
  file.path.clear();
}

}  // namespace

ExportTarget OpenExportTarget(const std::string& path) {
  if (path.empty()) ThrowFileError(ERROR_PATH_NOT_FOUND);
  ExportTarget target;
  bool created = false;
  HANDLE handle = OpenOrCreate(path, created);
  if (handle == INVALID_HANDLE_VALUE) ThrowFileError(GetLastError());
  target.handle = FromHandle(handle);
  target.createdByCheck = created;
  try {
    target.path = FullPathOf(path);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool isDisk = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info);
    target.cutBeforeWriting = isDisk;
    target.attributes = info.dwFileAttributes;
    if (isDisk && info.nNumberOfLinks == 1 && !target.path.empty())
      target.replacement = CreateReplacement(target.path);
  } catch (...) {
    DiscardExport(target);
    throw;
  }
  return target;
}

ExportTarget OpenStandardOutput() {
  HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) ThrowFileError(ERROR_INVALID_HANDLE);
  ExportTarget target;
  target.handle = FromHandle(handle);
  target.ownsHandle = false;
  return target;
}

void WriteBytes(Handle handle, const char* bytes, std::size_t count) {
  while (count > 0) {
    const DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
    DWORD written = 0;
    if (!WriteFile(AsHandle(handle), bytes, chunk, &written, nullptr)) ThrowFileError(GetLastError());
    bytes += written;
    count -= written;
  }
}

bool ReplaceTarget(ExportTarget& target) {
  TempFile& file = target.replacement;
  HANDLE handle = AsHandle(file.handle);
  file.handle = kNoHandle;
  if (!CloseHandle(handle)) ThrowFileError(GetLastError());
  SetFileAttributesA(file.path.c_str(), target.attributes & ~FILE_ATTRIBUTE_DIRECTORY);
  if (!MoveFileExA(file.path.c_str(), target.path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return false;
  file.path.clear();
  target.createdByCheck = false;
  CloseQuietly(target.handle);
  return true;
}

void WriteInPlace(ExportTarget& target, const char* bytes, std::size_t count) {
  HANDLE handle = AsHandle(target.handle);
  if (target.cutBeforeWriting) {
    if (SetFilePointer(handle, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) ThrowFileError(GetLastError());
    if (!SetEndOfFile(handle)) ThrowFileError(GetLastError());
  }
  WriteBytes(target.handle, bytes, count);
}

void CopyReplacementInPlace(ExportTarget& target) {
  HANDLE source = CreateFileA(target.replacement.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (source == INVALID_HANDLE_VALUE) ThrowFileError(GetLastError());
  target.replacement.handle = FromHandle(source);
  std::string bytes;
  char block[64 * 1024];
  DWORD got = 0;
  while (ReadFile(source, block, sizeof block, &got, nullptr) && got > 0) bytes.append(block, got);
  WriteInPlace(target, bytes.data(), bytes.size());
  RemoveReplacement(target.replacement);
}

void CloseTarget(ExportTarget& target) {
  if (target.handle == kNoHandle) return;
  HANDLE handle = AsHandle(target.handle);
  target.handle = kNoHandle;
  target.createdByCheck = false;
  if (target.ownsHandle && !CloseHandle(handle)) ThrowFileError(GetLastError());
}

void DiscardExport(ExportTarget& target) noexcept {
  RemoveReplacement(target.replacement);
  if (!target.ownsHandle) {
    target.handle = kNoHandle;
    return;
  }
  CloseQuietly(target.handle);
  if (target.createdByCheck && !target.path.empty()) DeleteFileA(target.path.c_str());
  target.createdByCheck = false;
}

}  // namespace transfer::fs
