// linux-gpib's libgpib.so.0. Its entries take and return C ints but for the
// byte counts of ibrd and ibwrt, which are longs. The status of a call is
// read through ThreadIbsta(), ThreadIberr() and ThreadIbcntl() (a long),
// which every release since 2002 has: its globals ibsta, iberr and ibcntl
// are not updated at all when ibdev fails on the configuration file. On
// EDVR, the count holds an errno.
#include "drivers/gpib-adapter/library_backend.h"
#include "drivers/gpib-adapter/linux_gpib_diagnosis.h"

namespace gpib_adapter {

namespace {

extern "C" {
using IntStatusFunction = int (*)(void);
using LongStatusFunction = long (*)(void);
}

class LinuxGpib final : public LibraryBackend<int, long> {
 public:
  LinuxGpib() : LibraryBackend("libgpib.so.0") {}

  CallStatus LastStatus() override {
    // ibcntl rather than ibcnt: it is the one that carries an errno whole.
    return {threadIbsta_(), threadIberr_(), Narrow(threadIbcntl_())};
  }

  std::optional<std::string> DiagnoseFailure(const CallStatus& failed) override {
    return DiagnoseLinuxGpibFailure(failed);
  }

 private:
  bool BindStatus(SharedObject& library) override {
    return library.Bind(threadIbsta_, "ThreadIbsta") && library.Bind(threadIberr_, "ThreadIberr") &&
           library.Bind(threadIbcntl_, "ThreadIbcntl");
  }

  IntStatusFunction threadIbsta_ = nullptr;
  IntStatusFunction threadIberr_ = nullptr;
  LongStatusFunction threadIbcntl_ = nullptr;
};

}  // namespace

std::unique_ptr<Backend> OpenLinuxGpib(std::string& reason) { return OpenBound<LinuxGpib>(reason); }

}  // namespace gpib_adapter
