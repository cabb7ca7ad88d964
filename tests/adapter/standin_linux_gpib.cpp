// A stand-in for linux-gpib's libgpib.so.0, as that library documents its
// interface: C ints but for the long byte counts of ibrd and ibwrt; every
// call sets the globals ibsta, iberr, ibcnt, ibcntl and the calling
// thread's copies read by ThreadIbsta() and friends before it returns.
#include "tests/adapter/standin_bus.h"

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
__attribute__((visibility("default"))) int ibsta = 0;
__attribute__((visibility("default"))) int iberr = 0;
__attribute__((visibility("default"))) int ibcnt = 0;
__attribute__((visibility("default"))) long ibcntl = 0;
}

namespace {

thread_local standin::BusStatus threadStatus;

int Publish(const standin::BusStatus& status) {
  threadStatus = status;
  ibsta = status.ibsta;
  iberr = status.iberr;
  ibcntl = status.ibcnt;
  ibcnt = static_cast<int>(status.ibcnt);
  return status.ibsta;
}

struct Name {
  Name() { standin::SetBackendName("linux-gpib"); }
} name;

}  // namespace

STANDIN_EXPORT int ibdev(int board, int pad, int sad, int tmo, int eot, int eos) {
  standin::BusStatus status;
  const int ud = standin::Open(board, pad, sad, tmo, eot, eos, status);
  Publish(status);
  return ud;
}
STANDIN_EXPORT int ibclr(int ud) { return Publish(standin::Clear(ud)); }
STANDIN_EXPORT int ibonl(int ud, int online) { return Publish(standin::Online(ud, online)); }
STANDIN_EXPORT int ibrd(int ud, void* buffer, long count) { return Publish(standin::Read(ud, buffer, count)); }
STANDIN_EXPORT int ibwrt(int ud, const void* buffer, long count) {
  return Publish(standin::Write(ud, buffer, count));
}
STANDIN_EXPORT int ibrsp(int ud, char* poll) { return Publish(standin::SerialPoll(ud, poll)); }
STANDIN_EXPORT int ibtrg(int ud) { return Publish(standin::Trigger(ud)); }
STANDIN_EXPORT int ibwait(int ud, int mask) { return Publish(standin::Wait(ud, mask)); }

// Built once without them too, as releases of linux-gpib before the
// per-thread functions were.
#if !defined(STANDIN_WITHOUT_THREAD_STATUS)
STANDIN_EXPORT int ThreadIbsta(void) { return threadStatus.ibsta; }
STANDIN_EXPORT int ThreadIberr(void) { return threadStatus.iberr; }
STANDIN_EXPORT int ThreadIbcnt(void) { return static_cast<int>(threadStatus.ibcnt); }
STANDIN_EXPORT long ThreadIbcntl(void) { return threadStatus.ibcnt; }
#endif
