#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "transfer/file_error_text.h"
#include "transfer/file_system.h"
#include "transfer/transfer_error.h"

namespace transfer::fs {

namespace {

// errno matched by meaning to the numbers the operator's messages are
// keyed by; anything else is shown with this system's own number.
[[noreturn]] void ThrowFileError(int error) {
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
    default:
      throw FileError("Erreur E/S " + std::to_string(error), error);
  }
  throw FileError(FileErrorText(code), error);
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

ExportTarget CheckExportTarget(const std::string& path) {
  if (path.empty()) ThrowFileError(ENOENT);
  ExportTarget target;
  target.path = path;
  target.mode = static_cast<std::uint32_t>(NewFileMode());

  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) ThrowFileError(errno);
    return target;  // a new file; its folder is checked when it is created
  }
  if (S_ISLNK(info.st_mode)) {
    // Replace what the link points at, not the link.
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr || stat(resolved, &info) != 0) return target;
    target.path = resolved;
  }
  if (S_ISDIR(info.st_mode)) ThrowFileError(EISDIR);

  const int fd = open(target.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) ThrowFileError(errno);
  close(fd);
  target.exists = true;
  // Devices and pipes are written in place: there is nothing on them to
  // protect, and renaming over them would replace the node itself.
  target.writtenInPlace = !S_ISREG(info.st_mode);
  target.mode = info.st_mode & 07777;
  target.owner = info.st_uid;
  target.group = info.st_gid;
  return target;
}

TempFile CreateTempFileBeside(const ExportTarget& target) {
  TempFile file;
  if (target.writtenInPlace) {
    const int fd = open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) ThrowFileError(errno);
    file.handle = fd;
    return file;  // no path: nothing to rename or remove
  }

  std::string name = FolderOf(target.path) + "/.nicolet2081-XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) ThrowFileError(errno);
  file.handle = fd;
  file.path = name;
  // Not fatal when refused: the export is still right, only its permissions
  // differ (another owner's file can only be taken over by root).
  [[maybe_unused]] const int modeKept = fchmod(fd, static_cast<mode_t>(target.mode));
  if (target.exists) {
    [[maybe_unused]] const int ownerKept = fchown(fd, target.owner, target.group);
  }
  return file;
}

void WriteBytes(TempFile& file, const char* bytes, std::size_t count) {
  const int fd = static_cast<int>(file.handle);
  while (count > 0) {
    const ssize_t written = write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno);
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

void CloseFile(TempFile& file) {
  const int fd = static_cast<int>(file.handle);
  file.handle = -1;
  if (close(fd) != 0 && errno != EINTR) ThrowFileError(errno);
}

void ReplaceTarget(const TempFile& file, const ExportTarget& target) {
  if (file.path.empty()) return;
  if (rename(file.path.c_str(), target.path.c_str()) != 0) ThrowFileError(errno);
}

void DiscardTempFile(TempFile& file) noexcept {
  if (file.handle >= 0) {
    close(static_cast<int>(file.handle));
    file.handle = -1;
  }
  if (!file.path.empty()) {
    unlink(file.path.c_str());
    file.path.clear();
  }
}

}  // namespace transfer::fs
