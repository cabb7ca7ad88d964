#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "transfer/file_error_text.h"
#include "transfer/file_system.h"
#include "transfer/transfer_error.h"

namespace transfer::fs {

namespace {

[[noreturn]] void ThrowFileError(DWORD error) { throw FileErrorOf(static_cast<int>(error)); }

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash + 1);
}

HANDLE AsHandle(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
Handle FromHandle(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

// Resolved before anything else: "D:wave.txt" means the current folder of
// drive D now, and the temporary file must go to that same folder.
std::string FullPathOf(const std::string& path) {
  std::vector<char> full(MAX_PATH);
  DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length + 1);
    length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) ThrowFileError(GetLastError() != 0 ? GetLastError() : ERROR_INVALID_NAME);
  return std::string(full.data(), length);
}

// Another program may hold the target open for reading and writing; the
// check must still open it, and the replacement is then refused, so the
// export goes in through this handle.
constexpr DWORD kShareTarget = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Others may read the replacement while it is written, not write it; it
// must allow its own renaming.
constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_DELETE;

HANDLE OpenOrCreate(const std::string& path, bool& created) {
  created = false;
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, kShareTarget, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_NOT_FOUND) return handle;
  handle = CreateFileA(path.c_str(), GENERIC_WRITE, kShareTarget, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  created = handle != INVALID_HANDLE_VALUE;
  return handle;
}

// Replaces the target even while handles to it are open (the one this
// program keeps among them), where the system knows how: Windows 10 1607
// and later on NTFS.
bool RenameOverOpenTarget(HANDLE replacement, const std::string& targetPath) {
  const int wideLength = MultiByteToWideChar(CP_ACP, 0, targetPath.c_str(), -1, nullptr, 0);
  if (wideLength <= 0) return false;
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + static_cast<std::size_t>(wideLength) * sizeof(WCHAR));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  const DWORD flags = 0x1 /* replace if exists */ | 0x2 /* POSIX semantics */;
  std::memcpy(info, &flags, sizeof flags);  // the Flags member of the first union
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>((wideLength - 1) * sizeof(WCHAR));
  MultiByteToWideChar(CP_ACP, 0, targetPath.c_str(), -1, info->FileName, wideLength);
  // FileRenameInfoEx, which the headers declare only for newer targets.
  const auto renameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  return SetFileInformationByHandle(replacement, renameInfoEx, info, static_cast<DWORD>(buffer.size())) != 0;
}

TempFile CreateReplacement(const std::string& targetPath) {
  TempFile file;
  char name[MAX_PATH];
  if (GetTempFileNameA(FolderOf(targetPath).c_str(), "n2k", 0, name) == 0) {
    if (GetLastError() == ERROR_ACCESS_DENIED) return file;
    ThrowFileError(GetLastError());
  }
  HANDLE handle =
      CreateFileA(name, GENERIC_WRITE | DELETE, kShare, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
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

// The messages are keyed by this system's own numbers; only a full disk,
// which it tells in two ways, takes the message of the text-file layer.
FileError FileErrorOf(int error) {
  const bool diskFull = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
  return FileError(FileErrorText(diskFull ? kDiskFull : error), error);
}

ExportTarget OpenExportTarget(const std::string& path) {
  if (path.empty()) ThrowFileError(ERROR_PATH_NOT_FOUND);
  ExportTarget target;
  target.path = FullPathOf(path);
  // A device name resolves to "\\.\NAME", which not every device accepts
  // (CON); the name as given opens the same device.
  const bool device = target.path.rfind("\\\\.\\", 0) == 0;
  bool created = false;
  HANDLE handle = OpenOrCreate(device ? path : target.path, created);
  if (handle == INVALID_HANDLE_VALUE) ThrowFileError(GetLastError());
  target.handle = FromHandle(handle);
  target.createdByCheck = created;
  try {
    // Devices (NUL, CON, COM1, and "nul.txt", which names NUL too) and
    // pipes are written in place: renaming over them is meaningless.
    BY_HANDLE_FILE_INFORMATION info{};
    const bool isDisk = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info);
    target.regularFile = isDisk;
    target.attributes = info.dwFileAttributes;
    if (isDisk && info.nNumberOfLinks == 1) target.replacement = CreateReplacement(target.path);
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

void WriteReplacement(ExportTarget& target, const char* bytes, std::size_t count) {
  WriteBytes(target.replacement.handle, bytes, count);
  target.replacement.size += count;
}

bool ReplaceTarget(ExportTarget& target) {
  TempFile& file = target.replacement;
  HANDLE handle = AsHandle(file.handle);
  if (!FlushFileBuffers(handle)) ThrowFileError(GetLastError());
  SetFileAttributesA(file.path.c_str(), target.attributes & ~FILE_ATTRIBUTE_DIRECTORY);
  bool replaced = RenameOverOpenTarget(handle, target.path);
  file.handle = kNoHandle;
  if (!CloseHandle(handle)) ThrowFileError(GetLastError());
  if (!replaced) {
    // Older systems, other file systems and Wine cannot rename over an
    // open file. A program holding the target without sharing its deletion
    // refuses the replacement for good: the export then goes in through
    // the kept handle.
    HANDLE probe = CreateFileA(target.path.c_str(), DELETE, kShareTarget, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return false;
    CloseHandle(probe);
    // Only this program's own handle stands in the way.
    CloseQuietly(target.handle);
    replaced = MoveFileExA(file.path.c_str(), target.path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced) {
      HANDLE again = CreateFileA(target.path.c_str(), GENERIC_WRITE, kShareTarget, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
      if (again == INVALID_HANDLE_VALUE) ThrowFileError(GetLastError());
      target.handle = FromHandle(again);
      return false;
    }
  }
  file.path.clear();
  target.createdByCheck = false;
  CloseQuietly(target.handle);
  return true;
}

void WriteInPlace(ExportTarget& target, const char* bytes, std::size_t count) {
  HANDLE handle = AsHandle(target.handle);
  if (target.regularFile) {
    if (SetFilePointer(handle, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) ThrowFileError(GetLastError());
    if (!SetEndOfFile(handle)) ThrowFileError(GetLastError());
  }
  WriteBytes(target.handle, bytes, count);
  // Out of the system's cache before success is reported, as the
  // replacement is before its move.
  if (target.regularFile && !FlushFileBuffers(handle)) ThrowFileError(GetLastError());
}

void CopyReplacementInPlace(ExportTarget& target) {
  HANDLE source = CreateFileA(target.replacement.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (source == INVALID_HANDLE_VALUE) ThrowFileError(GetLastError());
  target.replacement.handle = FromHandle(source);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(target.replacement.size));
  char block[64 * 1024];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(source, block, sizeof block, &got, nullptr)) ThrowFileError(GetLastError());
    if (got == 0) break;
    bytes.append(block, got);
  }
  // Cut short or grown behind the program's back: the target keeps what it
  // holds rather than take a file that is not the export.
  if (bytes.size() != target.replacement.size) throw FileError(FileErrorText(kReadPastTheEnd), ERROR_HANDLE_EOF);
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
