// The file calls of the export, one implementation per platform
// (file_system_posix.cpp, file_system_win32.cpp). Every failure is thrown
// as a FileError carrying the message the operator reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace transfer::fs {

// The file the export will replace, as found before anything is written.
struct ExportTarget {
  std::string path;       // where the finished file goes (links followed)
  bool exists = false;
  bool writtenInPlace = false;  // a device or pipe: written directly, never replaced
  std::uint32_t mode = 0;  // permissions (attributes on Windows) to give the new file
  std::uint32_t owner = 0, group = 0;  // of an existing target; unused on Windows
};

// Fails now, before the instrument is touched, when the target could not be
// written: its folder missing or closed to us, the target read-only or a
// folder itself.
ExportTarget CheckExportTarget(const std::string& path);

struct TempFile {
  std::intptr_t handle = -1;
  std::string path;
};

// A new, empty file in the target's folder, with the target's permissions.
TempFile CreateTempFileBeside(const ExportTarget& target);

void WriteBytes(TempFile& file, const char* bytes, std::size_t count);

// Closes the handle; a failure here may be a late report of a failed write.
void CloseFile(TempFile& file);

// Puts the finished file in the target's place in one step.
void ReplaceTarget(const TempFile& file, const ExportTarget& target);

// Best effort, for clean-up: closes the handle if open, removes the file.
void DiscardTempFile(TempFile& file) noexcept;

}  // namespace transfer::fs
