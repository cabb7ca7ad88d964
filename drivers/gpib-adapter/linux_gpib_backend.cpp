// linux-gpib's libgpib.so.0. Its entries take C ints but for the byte
// counts of ibrd and ibwrt, which are longs. The status of a call is read
// through ThreadIbsta(), ThreadIberr() and ThreadIbcntl() (a long), which
// every release since 2002 has: its globals ibsta, iberr and ibcntl are
// not updated at all when ibdev fails on the configuration file. On EDVR,
// the count holds an errno.
#include "drivers/gpib-adapter/backend.h"
#include "drivers/gpib-adapter/linux_gpib_diagnosis.h"
#include "drivers/gpib-adapter/shared_object.h"

namespace gpib_adapter {

namespace {

extern "C" {
using IbdevFunction = int (*)(int board, int pad, int sad, int tmo, int eot, int eos);
using UnitFunction = int (*)(int ud);
using IbonlFunction = int (*)(int ud, int online);
using IbrdFunction = int (*)(int ud, void* buffer, long count);
using IbwrtFunction = int (*)(int ud, const void* buffer, long count);
using IbrspFunction = int (*)(int ud, char* poll);
using IbwaitFunction = int (*)(int ud, int mask);
using IntStatusFunction = int (*)(void);
using LongStatusFunction = long (*)(void);
}

// The low 32 bits, which is all the program's interface carries.
std::int32_t Narrow(long value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long>(value)));
}

class LinuxGpib final : public Backend {
 public:
  LinuxGpib() : library_("libgpib.so.0") {}

  bool Bind(std::string& reason) {
    if (!library_.Loaded()) {
      reason = library_.Error();
      return false;
    }
    const bool bound = library_.Bind(ibdev_, "ibdev") && library_.Bind(ibclr_, "ibclr") &&
                       library_.Bind(ibonl_, "ibonl") && library_.Bind(ibrd_, "ibrd") &&
                       library_.Bind(ibwrt_, "ibwrt") && library_.Bind(ibrsp_, "ibrsp") &&
                       library_.Bind(ibtrg_, "ibtrg") && library_.Bind(ibwait_, "ibwait") &&
                       library_.Bind(threadIbsta_, "ThreadIbsta") && library_.Bind(threadIberr_, "ThreadIberr") &&
                       library_.Bind(threadIbcntl_, "ThreadIbcntl");
    if (!bound) reason = library_.Error();
    return bound;
  }

  std::int32_t ibdev(std::int32_t board, std::int32_t pad, std::int32_t sad, std::int32_t tmo,
                     std::int32_t eot, std::int32_t eos) override {
    return ibdev_(board, pad, sad, tmo, eot, eos);
  }
  std::int32_t ibclr(std::int32_t ud) override { return ibclr_(ud); }
  std::int32_t ibonl(std::int32_t ud, std::int32_t v) override { return ibonl_(ud, v); }
  std::int32_t ibrd(std::int32_t ud, void* buffer, std::int32_t count) override {
    return ibrd_(ud, buffer, static_cast<long>(count));
  }
  std::int32_t ibwrt(std::int32_t ud, const void* buffer, std::int32_t count) override {
    return ibwrt_(ud, buffer, static_cast<long>(count));
  }
  std::int32_t ibrsp(std::int32_t ud, char* poll) override { return ibrsp_(ud, poll); }
  std::int32_t ibtrg(std::int32_t ud) override { return ibtrg_(ud); }
  std::int32_t ibwait(std::int32_t ud, std::int32_t mask) override { return ibwait_(ud, mask); }

  CallStatus LastStatus() override {
    // ibcntl rather than ibcnt: it is the one that carries an errno whole.
    return {threadIbsta_(), threadIberr_(), Narrow(threadIbcntl_())};
  }

  std::optional<std::string> DiagnoseFailure(const CallStatus& failed) override {
    return DiagnoseLinuxGpibFailure(failed);
  }

 private:
  SharedObject library_;
  IbdevFunction ibdev_ = nullptr;
  UnitFunction ibclr_ = nullptr;
  IbonlFunction ibonl_ = nullptr;
  IbrdFunction ibrd_ = nullptr;
  IbwrtFunction ibwrt_ = nullptr;
  IbrspFunction ibrsp_ = nullptr;
  UnitFunction ibtrg_ = nullptr;
  IbwaitFunction ibwait_ = nullptr;
  IntStatusFunction threadIbsta_ = nullptr;
  IntStatusFunction threadIberr_ = nullptr;
  LongStatusFunction threadIbcntl_ = nullptr;
};

}  // namespace

std::unique_ptr<Backend> OpenLinuxGpib(std::string& reason) {
  auto backend = std::make_unique<LinuxGpib>();
  if (!backend->Bind(reason)) return nullptr;
  return backend;
}

}  // namespace gpib_adapter
