// A stand-in for NI-488.2 for Linux's libni4882.so, as NI documents it:
// size_t byte counts, the status word returned as an unsigned long, and the
// calling thread's status read through Ibsta(), Iberr() and Ibcnt(); no
// status variables are exported.
#include <cstddef>

#include "tests/adapter/standin_bus.h"

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

thread_local standin::BusStatus threadStatus;

unsigned long Publish(const standin::BusStatus& status) {
  threadStatus = status;
  return static_cast<unsigned long>(static_cast<unsigned int>(status.ibsta));
}

// A count beyond a long's range must reach the bus as such, not wrapped
// into a small or negative one.
long Count(std::size_t count) { return count > static_cast<std::size_t>(~0UL >> 1) ? -1 : static_cast<long>(count); }

struct Name {
  Name() { standin::SetBackendName("ni4882"); }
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

STANDIN_EXPORT int Ibsta(void) { return threadStatus.ibsta; }
STANDIN_EXPORT int Iberr(void) { return threadStatus.iberr; }
STANDIN_EXPORT unsigned long Ibcnt(void) { return static_cast<unsigned long>(threadStatus.ibcnt); }
