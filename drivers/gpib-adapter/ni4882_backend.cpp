// NI-488.2 for Linux, libni4882.so (64-bit only). Byte counts are size_t,
// the entries return the status word as an unsigned long, and the status of
// the last call comes from the functions Ibsta(), Iberr() and Ibcnt(), each
// an unsigned long. NI documents these as process-wide (any thread's call
// changes them; ThreadIbsta() and its kin are the per-thread forms): they
// are right here because the adapter holds its lock from each call until
// its status has been read.
#include <cstddef>

#include "drivers/gpib-adapter/backend.h"
#include "drivers/gpib-adapter/shared_object.h"
#include "gpib/gpib_status.h"

namespace gpib_adapter {

namespace {

extern "C" {
using IbdevFunction = int (*)(int board, int pad, int sad, int tmo, int eot, int eos);
using UnitFunction = unsigned long (*)(int ud);
using IbonlFunction = unsigned long (*)(int ud, int online);
using IbrdFunction = unsigned long (*)(int ud, void* buffer, std::size_t count);
using IbwrtFunction = unsigned long (*)(int ud, const void* buffer, std::size_t count);
using IbrspFunction = unsigned long (*)(int ud, char* poll);
using IbwaitFunction = unsigned long (*)(int ud, int mask);
using StatusFunction = unsigned long (*)(void);
}

std::int32_t Narrow(unsigned long value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

// NI-488.2 has no device file of its own to look at: its own tools show
// whether it sees the card.
constexpr char kNoBoardAdvice[] =
    "NI-488.2 for Linux cannot use GPIB board 0: see whether NI's own tools find the card (gpibexplorer should "
    "list it as GPIB0; nipcibrd lists NI's PCI cards) and whether NI's kernel drivers are installed for the "
    "running kernel, then try again.";

class Ni4882 final : public Backend {
 public:
  Ni4882() : library_("libni4882.so") {}

  bool Bind(std::string& reason) {
    const bool bound = library_.Loaded() && library_.Bind(ibdev_, "ibdev") &&
                       library_.Bind(ibclr_, "ibclr") && library_.Bind(ibonl_, "ibonl") &&
                       library_.Bind(ibrd_, "ibrd") && library_.Bind(ibwrt_, "ibwrt") &&
                       library_.Bind(ibrsp_, "ibrsp") && library_.Bind(ibtrg_, "ibtrg") &&
                       library_.Bind(ibwait_, "ibwait") && library_.Bind(ibsta_, "Ibsta") &&
                       library_.Bind(iberr_, "Iberr") && library_.Bind(ibcnt_, "Ibcnt");
    if (!bound) reason = library_.Error();
    return bound;
  }

  std::int32_t ibdev(std::int32_t board, std::int32_t pad, std::int32_t sad, std::int32_t tmo,
                     std::int32_t eot, std::int32_t eos) override {
    return ibdev_(board, pad, sad, tmo, eot, eos);
  }
  std::int32_t ibclr(std::int32_t ud) override { return Narrow(ibclr_(ud)); }
  std::int32_t ibonl(std::int32_t ud, std::int32_t v) override { return Narrow(ibonl_(ud, v)); }
  std::int32_t ibrd(std::int32_t ud, void* buffer, std::int32_t count) override {
    return Narrow(ibrd_(ud, buffer, static_cast<std::size_t>(count)));
  }
  std::int32_t ibwrt(std::int32_t ud, const void* buffer, std::int32_t count) override {
    return Narrow(ibwrt_(ud, buffer, static_cast<std::size_t>(count)));
  }
  std::int32_t ibrsp(std::int32_t ud, char* poll) override { return Narrow(ibrsp_(ud, poll)); }
  std::int32_t ibtrg(std::int32_t ud) override { return Narrow(ibtrg_(ud)); }
  std::int32_t ibwait(std::int32_t ud, std::int32_t mask) override { return Narrow(ibwait_(ud, mask)); }

  CallStatus LastStatus() override { return {Narrow(ibsta_()), Narrow(iberr_()), Narrow(ibcnt_())}; }

  std::optional<std::string> DiagnoseFailure(const CallStatus& failed) override {
    if (failed.iberr == gpib::kEdvr || failed.iberr == gpib::kEneb) return kNoBoardAdvice;
    return std::nullopt;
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
  StatusFunction ibsta_ = nullptr;
  StatusFunction iberr_ = nullptr;
  StatusFunction ibcnt_ = nullptr;
};

}  // namespace

std::unique_ptr<Backend> OpenNi4882(std::string& reason) {
  auto backend = std::make_unique<Ni4882>();
  if (!backend->Bind(reason)) return nullptr;
  return backend;
}

}  // namespace gpib_adapter
