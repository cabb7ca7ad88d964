// Preloaded into the command line (LD_PRELOAD) to see, and to upset, the
// calls that make an export durable: fsync, fdatasync, rename, renameat,
// renameat2, and write on regular files. Each is written to the log as one
// line, "<call> <path>[ <path>][ failed]", the paths as the program gave them
// or, for a descriptor, as /proc/self/fd names it; the C library's own
// function runs unless a setting below makes it fail first. The log starts
// with "loaded", so a run that shows no call was seen all the same.
//
//   NICOLET_RECORDER_LOG=path        the log, appended to
//   NICOLET_RECORDER_FAIL_SYNC=n[:file|:folder]
//                                    fsync and fdatasync fail with errno n, of
//                                    regular files or folders only when named
//   NICOLET_RECORDER_FAIL_RENAME=n   rename and its kin fail with errno n
//
// What a failure looks like is the C library's documented one (fsync(2),
// rename(2)): -1 with errno set, nothing done. The real functions are found
// with dlsym(RTLD_NEXT), the way glibc documents for an interposer.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// Straight to the kernel, so that the log's own writes are not recorded.
void Log(const std::string& line) {
  const char* path = Setting("NICOLET_RECORDER_LOG");
  if (path == nullptr) return;
  const int saved = errno;
  const int fd = static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (fd >= 0) {
    const std::string text = line + "\n";
    [[maybe_unused]] const long written = syscall(SYS_write, fd, text.data(), text.size());
    syscall(SYS_close, fd);
  }
  errno = saved;
}

std::string PathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t length = readlink(link, path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "fd" + std::to_string(fd);
}

bool IsLog(const std::string& path) {
  const char* log = Setting("NICOLET_RECORDER_LOG");
  return log != nullptr && path == log;
}

// The errno a sync of `fd` is to fail with, 0 for none.
int SyncFailure(int fd) {
  const char* setting = Setting("NICOLET_RECORDER_FAIL_SYNC");
  if (setting == nullptr) return 0;
  char* kind = nullptr;
  const int error = static_cast<int>(std::strtol(setting, &kind, 10));
  struct stat info {};
  if (fstat(fd, &info) != 0) return 0;
  if (std::strcmp(kind, ":file") == 0 && !S_ISREG(info.st_mode)) return 0;
  if (std::strcmp(kind, ":folder") == 0 && !S_ISDIR(info.st_mode)) return 0;
  return error;
}

int RenameFailure() {
  const char* setting = Setting("NICOLET_RECORDER_FAIL_RENAME");
  return setting != nullptr ? std::atoi(setting) : 0;
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int Sync(const char* name, int fd, int (*real)(int)) {
  const std::string path = PathOf(fd);
  if (const int error = SyncFailure(fd); error != 0) {
    Log(std::string(name) + " " + path + " failed");
    errno = error;
    return -1;
  }
  const int result = real(fd);
  const int saved = errno;
  Log(std::string(name) + " " + path + (result == 0 ? "" : " failed"));
  errno = saved;
  return result;
}

// Relative names are resolved against the folder the call names, for a log
// that reads the same however the program spells them.
std::string PathAt(int dirfd, const char* name) {
  if (name[0] == '/') return name;
  if (dirfd != AT_FDCWD) return PathOf(dirfd) + "/" + name;
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) + "/" + name : name;
}

// Runs `real` unless a failure is asked for, and logs how it went.
template <typename Call>
int Rename(const std::string& from, const std::string& to, Call real) {
  int result = -1;
  if (const int error = RenameFailure(); error != 0) {
    errno = error;
  } else {
    result = real();
  }
  const int saved = errno;
  Log("rename " + from + " " + to + (result == 0 ? "" : " failed"));
  errno = saved;
  return result;
}

__attribute__((constructor)) void Loaded() { Log("loaded"); }

}  // namespace

extern "C" {

int fsync(int fd) {
  static const auto real = Real<int (*)(int)>("fsync");
  return Sync("fsync", fd, real);
}

int fdatasync(int fd) {
  static const auto real = Real<int (*)(int)>("fdatasync");
  return Sync("fdatasync", fd, real);
}

int rename(const char* from, const char* to) {
  static const auto real = Real<int (*)(const char*, const char*)>("rename");
  return Rename(PathAt(AT_FDCWD, from), PathAt(AT_FDCWD, to), [&] { return real(from, to); });
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
  return Rename(PathAt(fromDir, from), PathAt(toDir, to), [&] { return real(fromDir, from, toDir, to); });
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return Rename(PathAt(fromDir, from), PathAt(toDir, to), [&] { return real(fromDir, from, toDir, to, flags); });
}

ssize_t write(int fd, const void* bytes, size_t count) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  const ssize_t result = real(fd, bytes, count);
  struct stat info {};
  const int saved = errno;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    const std::string path = PathOf(fd);
    if (!IsLog(path)) Log("write " + path);
  }
  errno = saved;
  return result;
}

}  // extern "C"
