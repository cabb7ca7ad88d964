// The benchmark program's own fsync and fdatasync: the program's calls bind
// to these at link time, which time the C library's functions (found with
// dlsym(RTLD_NEXT)) and pass their results on unchanged.
#include "bench/sync_clock.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>

namespace bench {

namespace {

std::atomic<std::int64_t> syncTimeNs{0};

int Timed(const char* name, int fd) {
  using Clock = std::chrono::steady_clock;
  auto* real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, name));
  const auto start = Clock::now();
  const int result = real(fd);
  syncTimeNs += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
  return result;
}

}  // namespace

std::int64_t SyncTimeNs() { return syncTimeNs; }

}  // namespace bench

extern "C" int fsync(int fd) { return bench::Timed("fsync", fd); }
extern "C" int fdatasync(int fd) { return bench::Timed("fdatasync", fd); }
