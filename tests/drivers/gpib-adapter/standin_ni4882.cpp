// A stand-in for NI-488.2 for Linux's libni4882.so, as NI documents it:
// size_t byte counts, the status word returned as an unsigned long, and the
// status of the last call read through Ibsta(), Iberr() and Ibcnt(), each
// an unsigned long and process-wide: a call from any thread changes them
// (NI's "Supplemental Calls for Multithreaded NI-488.2 Applications"; the
// per-thread ThreadIbsta() and its kin are not used by the adapter). No
// status variables are exported. A descriptor it never returned gets EDVR,
// as NI documents for an invalid ud.
#include <atomic>
#include <cstddef>

#include "tests/drivers/gpib-adapter/standin_bus.h"

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<unsigned long> processIbsta{0};
std::atomic<unsigned long> processIberr{0};
std::atomic<unsigned long> processIbcnt{0};

unsigned long Publish(const standin::BusStatus& status) {
  processIbsta = static_cast<unsigned int>(status.ibsta);
  processIberr = static_cast<unsigned int>(status.iberr);
  processIbcnt = static_cast<unsigned long>(status.ibcnt);
  return static_cast<unsigned int>(status.ibsta);
}

// A count beyond a long's range must reach the bus as such, not wrapped
// into a small or negative one.
long Count(std::size_t count) { return count > static_cast<std::size_t>(~0UL >> 1) ? -1 : static_cast<long>(count); }

struct Name {
  Name() { standin::SetBackend("ni4882"); }
} name;

}  // namespace

STANDIN_EXPORT int ibdev(int board, int pad, int sad, int tmo, int eot, int eos) {
  standin::BusStatus status;
  const int ud = standin::Open(board, pad, sad, tmo, eot, eos, status);
  Publish(status);
  return ud;
}
STANDIN_EXPORT unsigned long ibclr(int ud) { return Publish(standin::Clear(ud)); }
STANDIN_EXPORT unsigned long ibonl(int ud, int online) { return Publish(standin::Online(ud, online)); }
STANDIN_EXPORT unsigned long ibrd(int ud, void* buffer, std::size_t count) {
  return Publish(standin::Read(ud, buffer, Count(count)));
}
STANDIN_EXPORT unsigned long ibwrt(int ud, const void* buffer, std::size_t count) {
  return Publish(standin::Write(ud, buffer, Count(count)));
}
STANDIN_EXPORT unsigned long ibrsp(int ud, char* poll) { return Publish(standin::SerialPoll(ud, poll)); }
STANDIN_EXPORT unsigned long ibtrg(int ud) { return Publish(standin::Trigger(ud)); }
STANDIN_EXPORT unsigned long ibwait(int ud, int mask) { return Publish(standin::Wait(ud, mask)); }

STANDIN_EXPORT unsigned long Ibsta(void) { return processIbsta; }
STANDIN_EXPORT unsigned long Iberr(void) { return processIberr; }
STANDIN_EXPORT unsigned long Ibcnt(void) { return processIbcnt; }
