#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "transfer/file_error_text.h"
#include "transfer/file_system.h"
#include "transfer/interruption.h"
#include "transfer/transfer_error.h"

namespace transfer::fs {

namespace {

[[noreturn]] void ThrowFileError(int error) { throw FileErrorOf(error); }

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Non-blocking, so that a FIFO nobody reads is refused at once (ENXIO)
// instead of hanging before the instrument is touched.
constexpr int kOpenFlags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;

// Returns the descriptor and whether this call created the file. A name
// that is missing is created as the shell's `>` would: through a dangling
// link, the file it points at; the link itself is never touched.
int OpenOrCreate(const std::string& path, bool& created) {
  created = false;
  int fd = open(path.c_str(), kOpenFlags);
  if (fd >= 0 || errno != ENOENT) return fd;
  struct stat info {};
  const bool isLink = lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
  // O_EXCL would refuse any link, dangling or not.
  fd = open(path.c_str(), kOpenFlags | O_CREAT | (isLink ? 0 : O_EXCL), 0666);
  created = fd >= 0;
  return fd;
}

// The path of the opened file with every link resolved, when a path leads
// to that very file; empty otherwise (a pipe behind /proc/self/fd/1, a file
// already deleted, a name changed meanwhile).
std::string ResolvedPathOf(const std::string& path, const struct stat& opened) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return {};
  struct stat found {};
  if (lstat(resolved, &found) != 0 || !SameFile(found, opened)) return {};
  return resolved;
}

// A new file beside the target, with its permissions and owner; closed when
// the folder accepts no new file, and then the target is written in place.
TempFile CreateReplacement(const std::string& targetPath, const struct stat& target) {
  TempFile file;
  std::string name = FolderOf(targetPath) + "/.nicolet2081-XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM || errno == EROFS) return file;
    ThrowFileError(errno);
  }
  file.handle = fd;
  file.path = name;
  // Not fatal when refused: the export is still right, only its permissions
  // differ (another owner's file can only be taken over by root).
  [[maybe_unused]] const int modeKept = fchmod(fd, target.st_mode & 07777);
  [[maybe_unused]] const int ownerKept = fchown(fd, target.st_uid, target.st_gid);
  return file;
}

void CloseQuietly(Handle& handle) noexcept {
  if (handle != kNoHandle) close(static_cast<int>(handle));
  handle = kNoHandle;
}

void RemoveReplacement(TempFile& file) noexcept {
  CloseQuietly(file.handle);
  if (!file.path.empty()) unlink(file.path.c_str());
  file.path.clear();
}

// Space for the whole export is taken before the old contents are cut, so
// a full disk or a quota refuses the export while the old file is intact.
void ReserveSpace([[maybe_unused]] int fd, [[maybe_unused]] std::size_t count) {
#ifdef FALLOC_FL_KEEP_SIZE
  if (count == 0) return;
  if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(count)) != 0) {
    if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) ThrowFileError(errno);
    // Anything else: this file system cannot reserve; the write will tell.
  }
#endif
}

// Writes what the file system still holds of the file to the disk. A file
// system that keeps nothing to sync there (a pseudo-file, a folder on one
// that does not sync folders) answers that it cannot: that is no failure.
void SyncToDisk(int fd) {
  while (fsync(fd) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP) return;
    ThrowFileError(errno);
  }
}

// A rename is on the disk once the folder that holds the new name is.
// Reading the folder may be refused (a folder that may only be written
// and searched): then the file's own sync is the one left, and it takes the
// rename to the disk with it on journalling file systems.
void SyncRenameOf(const std::string& path, int file) {
  const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    if (errno != EACCES) ThrowFileError(errno);
    SyncToDisk(file);
    return;
  }
  try {
    SyncToDisk(folder);
  } catch (...) {
    close(folder);
    throw;
  }
  close(folder);
}

}  // namespace

// errno matched by meaning to the numbers the operator's messages are
// keyed by; anything else is shown with this system's own number.
FileError FileErrorOf(int error) {
  int code = 0;
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      code = 3;
      break;
    case EMFILE:
    case ENFILE:
      code = 4;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      code = 5;
      break;
    case ENOSPC:
    case EDQUOT:
      code = kDiskFull;
      break;
    default:
      return FileError("Erreur E/S " + std::to_string(error), error);
  }
  return FileError(FileErrorText(code), error);
}

ExportTarget OpenExportTarget(const std::string& path) {
  if (path.empty()) ThrowFileError(ENOENT);
  ExportTarget target;
  bool created = false;
  const int fd = OpenOrCreate(path, created);
  if (fd < 0) ThrowFileError(errno);
  target.handle = fd;
  target.createdByCheck = created;
  try {
    // Opened without blocking; written with it, like any other file.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) ThrowFileError(errno);
    struct stat info {};
    if (fstat(fd, &info) != 0) ThrowFileError(errno);
    if (S_ISDIR(info.st_mode)) ThrowFileError(EISDIR);
    target.path = ResolvedPathOf(path, info);
    target.regularFile = S_ISREG(info.st_mode);
    // Renaming over anything else would replace the node (a device, a
    // pipe) or split a file's names (hard links) instead of writing it.
    if (S_ISREG(info.st_mode) && info.st_nlink == 1 && !target.path.empty())
      target.replacement = CreateReplacement(target.path, info);
  } catch (...) {
    DiscardExport(target);
    throw;
  }
  return target;
}

ExportTarget OpenStandardOutput() {
  ExportTarget target;
  target.handle = STDOUT_FILENO;
  target.ownsHandle = false;
  struct stat info {};
  if (fstat(STDOUT_FILENO, &info) != 0) ThrowFileError(errno);
  return target;
}

void WriteBytes(Handle handle, const char* bytes, std::size_t count) {
  const int fd = static_cast<int>(handle);
  while (count > 0) {
    const ssize_t written = write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) {
        StopIfInterrupted();
        continue;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // Someone else's non-blocking descriptor (a shared standard output).
        pollfd ready{fd, POLLOUT, 0};
        if (poll(&ready, 1, -1) < 0 && errno == EINTR) StopIfInterrupted();
        continue;
      }
      ThrowFileError(errno);
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

void WriteReplacement(ExportTarget& target, const char* bytes, std::size_t count) {
  WriteBytes(target.replacement.handle, bytes, count);
  target.replacement.size += count;
}

bool ReplaceTarget(ExportTarget& target) {
  TempFile& file = target.replacement;
  const int fd = static_cast<int>(file.handle);
  // Synced before the rename: otherwise a power cut soon after can leave
  // the target's name on a file whose contents never reached the disk.
  SyncToDisk(fd);
  if (rename(file.path.c_str(), target.path.c_str()) != 0) {
    file.handle = kNoHandle;
    if (close(fd) != 0 && errno != EINTR) ThrowFileError(errno);
    return false;
  }
  file.path.clear();  // it is the target's now
  // What the handle still reaches is the old file, gone from every folder.
  target.createdByCheck = false;
  if (target.ownsHandle) CloseQuietly(target.handle);
  target.handle = kNoHandle;
  file.handle = kNoHandle;
  try {
    SyncRenameOf(target.path, fd);
  } catch (...) {
    close(fd);
    throw;
  }
  if (close(fd) != 0 && errno != EINTR) ThrowFileError(errno);
  return true;
}

void WriteInPlace(ExportTarget& target, const char* bytes, std::size_t count) {
  const int fd = static_cast<int>(target.handle);
  if (target.regularFile) {
    ReserveSpace(fd, count);
    if (ftruncate(fd, 0) != 0) ThrowFileError(errno);
    if (lseek(fd, 0, SEEK_SET) < 0) ThrowFileError(errno);
  }
  WriteBytes(target.handle, bytes, count);
  if (target.regularFile) SyncToDisk(fd);
}

void CopyReplacementInPlace(ExportTarget& target) {
  const int source = open(target.replacement.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) ThrowFileError(errno);
  target.replacement.handle = source;
  // One byte more than was written, so that a file grown since shows too.
  const std::size_t expected = static_cast<std::size_t>(target.replacement.size);
  std::string bytes(expected + 1, '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = read(source, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowFileError(errno);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  // Cut short or grown behind the program's back: the target keeps what it
  // holds rather than take a file that is not the export.
  if (done != expected) throw FileError(FileErrorText(kReadPastTheEnd), EIO);
  WriteInPlace(target, bytes.data(), expected);
  RemoveReplacement(target.replacement);
}

void CloseTarget(ExportTarget& target) {
  if (target.handle == kNoHandle) return;
  if (!target.ownsHandle) {
    target.handle = kNoHandle;
    return;
  }
  const int fd = static_cast<int>(target.handle);
  target.handle = kNoHandle;
  target.createdByCheck = false;  // complete: it stays
  if (close(fd) != 0 && errno != EINTR) ThrowFileError(errno);
}

void DiscardExport(ExportTarget& target) noexcept {
  RemoveReplacement(target.replacement);
  if (!target.ownsHandle) {
    target.handle = kNoHandle;
    return;
  }
  if (target.createdByCheck && target.handle != kNoHandle) {
    // Only the very file this run created, never a link to it or a file
    // someone put in its place meanwhile.
    struct stat opened {}, named {};
    if (!target.path.empty() && fstat(static_cast<int>(target.handle), &opened) == 0 &&
        lstat(target.path.c_str(), &named) == 0 && SameFile(opened, named))
      unlink(target.path.c_str());
  }
  target.createdByCheck = false;
  CloseQuietly(target.handle);
}

}  // namespace transfer::fs
