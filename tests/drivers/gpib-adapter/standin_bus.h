// The bus behind the stand-ins for linux-gpib and NI-488.2: the simulated
// recorder of sim/, reached through each backend's own names and widths.
// Each stand-in turns a BusStatus into its library's way of reporting it.
#pragma once

#include <cstdint>
#include <functional>

namespace standin {

struct BusStatus {
  int ibsta = 0;
  int iberr = 0;
  long ibcnt = 0;  // on EDVR, the errno of the failed system call
};

// How a library answers a call on a descriptor it never returned.
using InvalidDescriptorAnswer = BusStatus (*)();

// `backend` starts every line of the call log (GPIBSIM_LOG), so a test
// sees which library the adapter chose and what reached it. Without an
// answer of its own, an unknown descriptor gets ERR and EDVR.
void SetBackend(const char* backend, InvalidDescriptorAnswer invalidDescriptor = nullptr);

// Says whether the board can be used, and when not sets the status of the
// failed open.
using BoardCheck = std::function<bool(int board, BusStatus& status)>;

// Opening address 14 starts a new conversation with the simulator's current
// settings. The call is logged before `boardCheck`, when given, may make it
// fail.
int Open(int board, int pad, int sad, int tmo, int eot, int eos, BusStatus& status,
         const BoardCheck& boardCheck = nullptr);
BusStatus Clear(int ud);
BusStatus Online(int ud, int online);
BusStatus Read(int ud, void* buffer, long count);
BusStatus Write(int ud, const void* buffer, long count);
BusStatus SerialPoll(int ud, char* poll);
BusStatus Trigger(int ud);
BusStatus Wait(int ud, int mask);

}  // namespace standin
