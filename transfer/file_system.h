// The file calls of the export, one implementation per platform
// (file_system_posix.cpp, file_system_win32.cpp). Every failure is thrown
// as a FileError carrying the message the operator reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "transfer/transfer_error.h"

namespace transfer::fs {

using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

// A finished file that may take the target's place in one step.
struct TempFile {
  Handle handle = kNoHandle;
  std::string path;
  std::uint64_t size = 0;  // bytes written into it
};

// What the export goes to, decided on the file that was opened, not on its
// name. The handle is opened by the check and kept until the export is done,
// so that whatever happens to the name, the export goes where the check
// looked, and so that a replacement refused at the end can still be written
// in place through it.
struct ExportTarget {
  Handle handle = kNoHandle;
  bool ownsHandle = true;  // false for the process's standard output
  // Open when the target is a plain file that may be replaced: the export
  // is written there and renamed over `path`. Closed: written in place.
  TempFile replacement;
  std::string path;            // the file itself, links resolved; empty when unknown
  // A regular file written in place starts from empty and is synced after
  // its last write; nothing else (devices, pipes, terminals) is either.
  bool regularFile = false;
  bool createdByCheck = false;    // removed again by a run that fails
  std::uint32_t attributes = 0;   // Windows: what the replacement takes over
};

// The error of a failed file call, from the system's own number (errno, or
// a Windows error code): the operator's message, matched by meaning, and
// that number.
FileError FileErrorOf(int systemError);

// Opens the target for writing, following links, creating the file (also
// the one a dangling link points at) but never cutting it; fails now, before
// the instrument is touched, when it cannot be written. Then prepares the
// replacement when the target is a regular file with one link, reached by
// a path that resolves, in a folder that accepts a new file.
ExportTarget OpenExportTarget(const std::string& path);

// The process's standard output as it is, written in place and never cut.
ExportTarget OpenStandardOutput();

// Appends to the replacement.
void WriteReplacement(ExportTarget& target, const char* bytes, std::size_t count);

// Puts the replacement, synced to the disk, in the target's place and makes
// the new name as durable. False, with the replacement still on disk, when
// the rename is refused. A failed sync is a file error like a failed write.
bool ReplaceTarget(ExportTarget& target);

// Writes the whole export through the target's own handle: a regular file
// is cut first and synced to the disk after the last write. The bytes come
// from memory, or from the finished replacement when its rename was
// refused; then it must read back whole, every byte written into it, before
// the target is cut.
void WriteInPlace(ExportTarget& target, const char* bytes, std::size_t count);
void CopyReplacementInPlace(ExportTarget& target);

// Closes the target's handle; a failure here may be a late report of a
// failed write.
void CloseTarget(ExportTarget& target);

// Best effort, for clean-up: removes the replacement, closes the target and
// removes it again if the check created it. The target is otherwise left
// as it was.
void DiscardExport(ExportTarget& target) noexcept;

}  // namespace transfer::fs
