// NI-488.2 for Linux, libni4882.so (64-bit only). Byte counts are size_t,
// the entries return the status word as an unsigned long, and the status of
// the last call comes from the functions Ibsta(), Iberr() and Ibcnt(), each
// an unsigned long. NI documents these as process-wide (any thread's call
// changes them; ThreadIbsta() and its kin are the per-thread forms): they
// are right here because the adapter holds its lock from each call until
// its status has been read.
#include <cstddef>

#include "drivers/gpib-adapter/library_backend.h"
#include "gpib/gpib_status.h"

namespace gpib_adapter {

namespace {

// NI-488.2 has no device file of its own to look at: its own tools show
// whether it sees the card.
constexpr char kNoBoardAdvice[] =
    "NI-488.2 for Linux cannot use GPIB board 0: see whether NI's own tools find the card (gpibexplorer should "
    "list it as GPIB0; nipcibrd lists NI's PCI cards) and whether NI's kernel drivers are installed for the "
    "running kernel, then try again.";

class Ni4882 final : public LibraryBackend<unsigned long, std::size_t, unsigned long, unsigned long> {
 public:
  Ni4882() : LibraryBackend("libni4882.so", {"Ibsta", "Iberr", "Ibcnt"}) {}

  std::optional<std::string> DiagnoseFailure(const CallStatus& failed) override {
    if (failed.iberr == gpib::kEdvr || failed.iberr == gpib::kEneb) return kNoBoardAdvice;
    return std::nullopt;
  }
};

}  // namespace

std::unique_ptr<Backend> OpenNi4882(std::string& reason) { return OpenBound<Ni4882>(reason); }

}  // namespace gpib_adapter
