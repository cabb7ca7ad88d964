// linux-gpib's libgpib.so.0. Its entries take and return C ints but for the
// byte counts of ibrd and ibwrt, which are longs. The status of a call is
// read through ThreadIbsta(), ThreadIberr() and ThreadIbcntl() (a long),
// which every release since 2002 has: its globals ibsta, iberr and ibcntl
// are not updated at all when ibdev fails on the configuration file. On
// EDVR, the count holds an errno: ibcntl rather than ibcnt is the one that
// carries it whole.
#include "drivers/gpib-adapter/library_backend.h"
#include "drivers/gpib-adapter/linux_gpib_diagnosis.h"

namespace gpib_adapter {

namespace {

class LinuxGpib final : public LibraryBackend<int, long, int, long> {
 public:
  LinuxGpib() : LibraryBackend("libgpib.so.0", {"ThreadIbsta", "ThreadIberr", "ThreadIbcntl"}) {}

  std::optional<std::string> DiagnoseFailure(const CallStatus& failed) override {
    return DiagnoseLinuxGpibFailure(failed);
  }
};

}  // namespace

std::unique_ptr<Backend> OpenLinuxGpib(std::string& reason) { return OpenBound<LinuxGpib>(reason); }

}  // namespace gpib_adapter
