// An emulated LAN/GPIB gateway that speaks VXI-11 (ONC RPC over TCP), with
// the simulated Nicolet 2081 on its GPIB bus, for the tests and the
// benchmarks of the VXI-11 driver and for the scripts that run the
// program's executables against it. Nothing here was checked against a real
// gateway: each behaviour follows the public texts named beside it in
// gateway.cpp, gateway_model.cpp and vxi11_protocol.h:
// - the VXI-11 standard, TCP/IP Instrument Protocol, rev. 1.0 (VXIbus
//   Consortium, 1995): its RPC definition (appendix, "RPCL"), the core,
//   abort and interrupt channels (B.6.x), the error codes (B.5.x);
// - VXI-11.2, the TCP/IP to IEEE 488.1 interface: the device names
//   "gpib0,14" and "gpib0,14,3";
// - RFC 1831 (ONC RPC version 2: messages, record marking), RFC 1833 (the
//   portmapper, program 100000 version 2), RFC 4506 (XDR).
//
// The gateway serves a portmapper (TCP, port 111 unless told another),
// the core channel (program 0x0607AF version 1) and the abort channel
// (program 0x0607B0 version 1), each on a TCP port of its own, on the
// address given (127.0.0.1 by default; in a test's network namespace that
// is the test's own loopback). Every connection has a thread of its own, so
// two clients at once each get their link, and one may hold the lock
// while the other waits for it.
//
// Not modelled: the portmapper over UDP and rpcbind's versions 3 and 4
// (answered PROG_MISMATCH, so their clients fall back to version 2);
// device_docmd (answered 8, as a gateway without those commands does);
// service requests (device_enable_srq is accepted, no device_intr_srq is
// ever sent); secondary addresses (the recorder has none: a link to
// "gpib0,14,3" is made and finds nobody there); I/O through the interface's
// own link "gpib0" (answered 8).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/drivers/prologix/emulator/recorder_on_bus.h"

namespace vxi11_emulator {

// The calls of the three channels and of the portmapper, as the log and the
// faults name them.
enum class Call {
  kPortmapNull,
  kPortmapGetPort,
  kCreateLink,
  kDeviceWrite,
  kDeviceRead,
  kDeviceReadStb,
  kDeviceTrigger,
  kDeviceClear,
  kDeviceRemote,
  kDeviceLocal,
  kDeviceLock,
  kDeviceUnlock,
  kDeviceEnableSrq,
  kDeviceDoCmd,
  kDestroyLink,
  kCreateIntrChan,
  kDestroyIntrChan,
  kDeviceAbort,
};

// The name of a call as the RPC definition spells it ("create_link",
// "device_read", "PMAPPROC_GETPORT", ...).
const char* CallName(Call call);

// Something the gateway does wrong, or that goes wrong on its network, at
// the `nth` call of `call` (1-based, counted over the gateway's life; 0:
// every such call).
struct Fault {
  enum class Kind {
    kErrorCode,       // the call answers `error` (a VXI-11 error code) and does nothing else
    kDropConnection,  // the connection is closed where the reply was due (the gateway vanished)
    kNoReply,         // the call is never answered; the connection stays open
    kMalformedReply,  // a reply cut short inside its results
    kTooLongReply,    // a record mark that promises more than any reply can hold (16 MiB)
    kWrongXid,        // the reply carries another call's transaction id
    kMoreBytesThanAsked,  // device_read answers requestSize + 5 bytes
    kSplitReply,      // the reply's record goes out in two TCP writes, each flushed alone
  };
  Call call = Call::kDeviceRead;
  std::int64_t nth = 0;
  Kind kind = Kind::kErrorCode;
  std::int32_t error = 0;
};

struct Options {
  // The address every channel listens on.
  std::string address = "127.0.0.1";
  // The portmapper's port; 0 takes any free one (see PortmapPort()).
  std::uint16_t portmapPort = 111;
  // Whether the portmapper knows the core channel: false answers port 0 to
  // its GETPORT, as a machine that runs a portmapper and no VXI-11 server.
  bool coreRegistered = true;
  // The gateway's GPIB interface name, as create_link's device names it
  // ("gpib0", or an HP E2050A's "hpib").
  std::string interfaceName = "gpib0";
  // Other names for devices, as {name, "gpib0,14"}: a test knob for a
  // client that can only ask for one name (lxi-tools asks for "inst0",
  // the name of a LAN instrument's own VXI-11 server). Matched as the
  // interface name is, without regard to case.
  std::vector<std::pair<std::string, std::string>> aliases;
  // The primary addresses where a device answers on the bus.
  std::vector<int> listeners = {prologix_emulator::RecorderOnBus::kDataAddress,
                                prologix_emulator::RecorderOnBus::kCommandAddress};
  // The simulated recorder behind the gateway: where EOI comes, and what it
  // does once all is said. Its other settings are the GPIBSIM_ variables,
  // read when the data address is cleared or its first link is made.
  prologix_emulator::EoiMode eoi = prologix_emulator::EoiMode::kEveryRecord;
  prologix_emulator::AfterOutput after = prologix_emulator::AfterOutput::kTalksOn;
  // create_link's maxRecvSize: the largest device_write data it takes
  // (VXI-11 B.6, create_link: a server offers at least 1024 bytes).
  std::uint32_t maxRecvSize = 1024;
  // What the VXI-11 texts leave to the gateway, each a setting so that the
  // client is tested both ways:
  // - the error of a write (or a clear, trigger or serial poll) to an
  //   address where no device listens: 17 (I/O error: nobody took the
  //   bytes) or 15 (I/O timeout: the handshake never completed);
  std::int32_t absentDeviceError = 17;
  // - whether create_link already refuses an address where no device
  //   answers (0: the link is made, as GPIB addresses are not probed; or
  //   the error, 3 or 21, a gateway that polls the bus first gives);
  std::int32_t absentDeviceLinkError = 0;
  // - create_link's error for an interface name the gateway does not have:
  //   3 (device not accessible) or 1 (syntax error);
  std::int32_t unknownInterfaceError = 3;
  // - whether a read that times out after some bytes came returns those
  //   bytes with error 15, or none.
  bool partialDataOnTimeout = true;
  // Whether create_intr_chan is accepted (a gateway may have no interrupt
  // channel: it answers error 8, operation not supported).
  bool interruptChannel = false;
  // Another client (of the emulator's own) holds the lock on every device
  // from the start, until ReleaseOtherClientLock() or `otherLockFor` runs
  // out (a negative time: never).
  bool lockedByOtherClient = false;
  std::chrono::milliseconds otherLockFor{-1};
  // Each reply as a record of this many fragments (RFC 1831 10 lets a
  // record be sent in any number of them).
  int replyFragments = 1;
  // Added before every reply of the core channel.
  std::chrono::microseconds latency{0};
  std::vector<Fault> faults;
};

struct Counters {
  std::int64_t connections = 0;   // TCP connections accepted, all channels
  std::int64_t calls = 0;         // RPC calls answered or dropped, all channels
  std::int64_t linksCreated = 0;
  std::int64_t linksOpen = 0;     // created and not destroyed, nor lost with their connection
  std::int64_t locksHeld = 0;     // by links of real clients
  std::int64_t aborts = 0;        // device_abort calls that ended a call under way
  std::int64_t waiting = 0;       // calls now waiting for a lock, the instrument or a time-out
  std::int64_t bytesRead = 0;     // device_read data sent to clients
  std::int64_t bytesWritten = 0;  // device_write data taken from clients
};

class Gateway {
 public:
  explicit Gateway(Options options);
  ~Gateway();  // Stop()
  Gateway(const Gateway&) = delete;
  Gateway& operator=(const Gateway&) = delete;

  // Listens and serves in threads of its own; false with `why` when a port
  // cannot be had (111 needs root, or a network namespace of the test's
  // own: see tests/support/private_network.h).
  bool Start(std::string& why);
  // Closes every connection and waits for the threads.
  void Stop();

  std::uint16_t PortmapPort() const;
  std::uint16_t CorePort() const;
  std::uint16_t AbortPort() const;

  // Lets go of the lock Options::lockedByOtherClient holds.
  void ReleaseOtherClientLock();

  Counters counters() const;
  // One line a call, in the order answered: the call's name and its main
  // arguments and result, e.g. "create_link gpib0,14 lock=1 -> error 0 lid 1".
  std::vector<std::string> Log() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vxi11_emulator
