/*
 * Emulates a VXI-11 gateway over three TCP listeners: a portmapper, the core channel and the abort
 * channel. Start opens them and a wake pipe, then runs AcceptLoop on its own thread. Each accepted
 * connection gets a thread running Serve, which cuts the byte stream into RPC records and passes
 * each to Answer; Answer decodes the call, checks FaultFor and replies itself or through
 * GatewayModel. SendReply then distorts the reply as the chosen fault says. The mutex guards the
 * thread and fd lists, the log and the call counts, and Stop ends everything in a fixed order:
 * acceptor first, then connections, then listeners.
 */
#include "tests/drivers/vxi11/emulator/gateway.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "tests/drivers/vxi11/emulator/gateway_model.h"
#include "tests/drivers/vxi11/emulator/onc_rpc.h"
#include "tests/drivers/vxi11/emulator/vxi11_protocol.h"

namespace vxi11_emulator {

// ParseFault in gateway_main.cpp matches command-line names against these strings, so each must
// stay unique; "?" is reached only for a value outside the enum.
const char* CallName(Call call) {
  switch (call) {
    case Call::kPortmapNull: return "PMAPPROC_NULL";
    case Call::kPortmapGetPort: return "PMAPPROC_GETPORT";
    case Call::kCreateLink: return "create_link";
    case Call::kDeviceWrite: return "device_write";
    case Call::kDeviceRead: return "device_read";
    case Call::kDeviceReadStb: return "device_readstb";
    case Call::kDeviceTrigger: return "device_trigger";
    case Call::kDeviceClear: return "device_clear";
    case Call::kDeviceRemote: return "device_remote";
    case Call::kDeviceLocal: return "device_local";
    case Call::kDeviceLock: return "device_lock";
    case Call::kDeviceUnlock: return "device_unlock";
    case Call::kDeviceEnableSrq: return "device_enable_srq";
    case Call::kDeviceDoCmd: return "device_docmd";
    case Call::kDestroyLink: return "destroy_link";
    case Call::kCreateIntrChan: return "create_intr_chan";
    case Call::kDestroyIntrChan: return "destroy_intr_chan";
    case Call::kDeviceAbort: return "device_abort";
  }
  return "?";
}

namespace {

// The enumerators' order matters: AcceptLoop casts the listener index to a Service, so
// listeners[0] is the portmapper, [1] the core channel and [2] the abort channel, as Start and the
// port getters also assume.
enum class Service { kPortmap, kCore, kAbort };

// A call record larger than this is no VXI-11 call the gateway takes: the
// connection is closed rather than the memory spent (a device_write is at
// most maxRecvSize bytes of data).
constexpr std::size_t kLargestCall = 1 << 20;
// 16 << 20 = 16777216 bytes, the length a kTooLongReply record mark promises; it is far above
// kLargestCall.
constexpr std::uint32_t kTooLongMark = 16u << 20;
// Passed to GatewayModel::CoreCall as `extra` only under a kMoreBytesThanAsked fault.
constexpr int kMoreBytesThanAsked = 5;

// Maps core-channel procedure numbers only; device_abort is absent because it is served on the
// abort channel, and any other number gives nullopt, answered PROC_UNAVAIL.
std::optional<Call> CoreCallOf(std::uint32_t procedure) {
  switch (procedure) {
    case kProcCreateLink: return Call::kCreateLink;
    case kProcDeviceWrite: return Call::kDeviceWrite;
    case kProcDeviceRead: return Call::kDeviceRead;
    case kProcDeviceReadStb: return Call::kDeviceReadStb;
    case kProcDeviceTrigger: return Call::kDeviceTrigger;
    case kProcDeviceClear: return Call::kDeviceClear;
    case kProcDeviceRemote: return Call::kDeviceRemote;
    case kProcDeviceLocal: return Call::kDeviceLocal;
    case kProcDeviceLock: return Call::kDeviceLock;
    case kProcDeviceUnlock: return Call::kDeviceUnlock;
    case kProcDeviceEnableSrq: return Call::kDeviceEnableSrq;
    case kProcDeviceDoCmd: return Call::kDeviceDoCmd;
    case kProcDestroyLink: return Call::kDestroyLink;
    case kProcCreateIntrChan: return Call::kCreateIntrChan;
    case kProcDestroyIntrChan: return Call::kDestroyIntrChan;
    default: return std::nullopt;
  }
}

// Loops because send may take only part of the bytes; MSG_NOSIGNAL turns a write to a closed peer
// into an error instead of SIGPIPE. EINTR is retried, while zero sent or any other error gives
// false.
bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Returns the listening fd, or -1 with `why` set and the socket closed. SO_REUSEADDR lets a
// restarted gateway bind a port still in TIME_WAIT, and port 0 takes any free port.
int Listen(const std::string& address, std::uint16_t port, std::string& why) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(port);
  if (::inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) {
    why = "not an IPv4 address: " + address;
    ::close(fd);
    return -1;
  }
  if (::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(fd, 16) != 0) {
    why = "cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads the bound port back from the socket, which is how listeners opened on port 0 report
// theirs.
std::uint16_t PortOf(int fd) {
  sockaddr_in where{};
  socklen_t size = sizeof where;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &size);
  return ntohs(where.sin_port);
}

}  // namespace

struct Gateway::State {
  explicit State(Options o) : options(std::move(o)), model(options) {}

  void AcceptLoop();
  void Serve(Service service, int fd);
  // The reply to one call record, or nullopt for none (the call is dropped).
  // `close` is set when the connection must end after it.
  std::optional<std::string> Answer(Service service, int channel, std::string_view record, bool& close,
                                    std::optional<Fault>& fault);
  std::optional<Fault> FaultFor(Call call);
  bool SendReply(int fd, Service service, std::string reply, const std::optional<Fault>& fault);
  void AddLog(std::string line);

  Options options;
  GatewayModel model;
  // Indexed by Service: portmapper, core, abort.
  int listeners[3] = {-1, -1, -1};
  // Stop writes one byte to wake[1] so that AcceptLoop's poll on wake[0] returns.
  int wake[2] = {-1, -1};
  // Read without the mutex by the acceptor and every connection thread.
  std::atomic<bool> stopping{false};
  std::thread acceptor;
  std::mutex mutex;  // guards what follows
  std::vector<std::thread> connections;
  std::vector<int> connectionFds;
  std::vector<std::string> log;
  // Calls of each kind so far over the gateway's life, giving the `nth` that faults are matched
  // against.
  std::map<Call, std::int64_t> callCounts;
};

std::optional<Fault> Gateway::State::FaultFor(Call call) {
  std::lock_guard guard(mutex);
  // The count rises before matching, so the first call is nth 1. The first matching fault in
  // options order wins, and nth 0 matches every call: with faults {device_read nth 2 drop}, only
  // the second device_read is dropped.
  const std::int64_t nth = ++callCounts[call];
  for (const Fault& fault : options.faults)
    if (fault.call == call && (fault.nth == 0 || fault.nth == nth)) return fault;
  return std::nullopt;
}

void Gateway::State::AddLog(std::string line) {
  std::lock_guard guard(mutex);
  log.push_back(std::move(line));
}

void Gateway::State::AcceptLoop() {
  pollfd fds[4];
  // Slots 0 to 2 are the listeners in Service order, and slot 3 is the wake pipe.
  for (int i = 0; i < 3; ++i) fds[i] = {listeners[i], POLLIN, 0};
  fds[3] = {wake[0], POLLIN, 0};
  while (!stopping) {
    if (::poll(fds, 4, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Any event on the wake pipe ends the loop, even with connections still waiting to be
    // accepted.
    if (fds[3].revents != 0) return;
    for (int i = 0; i < 3; ++i) {
      if ((fds[i].revents & POLLIN) == 0) continue;
      const int fd = ::accept4(listeners[i], nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // Every reply goes out in one write; no reason to hold it back.
      const int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      model.CountConnection();
      std::lock_guard guard(mutex);
      // `stopping` may have been set while accept4 ran; a connection accepted then is closed
      // instead of getting a thread that Stop might miss.
      if (stopping) {
        ::close(fd);
        return;
      }
      connectionFds.push_back(fd);
      // The thread is added under the mutex, so it is already in `connections` when Stop swaps
      // that vector out.
      connections.emplace_back([this, i, fd] { Serve(static_cast<Service>(i), fd); });
    }
  }
}

void Gateway::State::Serve(Service service, int fd) {
  // Only core connections hold a model channel, released at the end of Serve; the other services
  // pass 0.
  const int channel = service == Service::kCore ? model.OpenChannel() : 0;
  // Feed returns false once a record would pass kLargestCall, which ends the connection.
  RecordAssembler records(kLargestCall);
  char buffer[65536];
  bool open = true;
  while (open && !stopping) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    // Zero from recv is the peer's close, and a negative result other than EINTR is an error;
    // either ends the connection.
    if (got <= 0 || !records.Feed(std::string_view(buffer, static_cast<std::size_t>(got)))) break;
    // One recv may complete several pipelined calls, so every whole record is answered before
    // reading again.
    while (open) {
      const std::optional<std::string> record = records.Next();
      if (!record) break;
      model.CountCall();
      bool close = false;
      std::optional<Fault> fault;
      std::optional<std::string> reply = Answer(service, channel, *record, close, fault);
      // A nullopt reply means the call is dropped; a failed send or a drop fault ends the
      // connection.
      if (reply && !SendReply(fd, service, std::move(*reply), fault)) open = false;
      if (close) open = false;
    }
  }
  if (service == Service::kCore) model.CloseChannel(channel);
  // The fd leaves connectionFds under the mutex before it is closed, so Stop never shuts down a
  // descriptor number that may already be reused.
  std::lock_guard guard(mutex);
  std::erase(connectionFds, fd);
  ::close(fd);
}

std::optional<std::string> Gateway::State::Answer(Service service, int channel, std::string_view record, bool& close,
                                                  std::optional<Fault>& fault) {
  XdrReader reader(record);
  std::optional<std::uint32_t> xid;
  // ReadCallHeader may set xid even when the header fails, which tells a non-call message apart
  // from one too short to hold an xid.
  const std::optional<CallHeader> header = ReadCallHeader(reader, xid);
  if (!header) {
    // Not a call: nothing to answer (RFC 1831 gives replies to calls only);
    // a message too short to have a header at all ends the connection.
    if (!xid) close = true;
    return std::nullopt;
  }
  // An RPC version mismatch is answered before the program is checked.
  if (header->rpcVersion != kRpcVersion) return RpcMismatchReply(header->xid);

  std::uint32_t program = kCoreProgram;
  std::uint32_t version = kCoreVersion;
  if (service == Service::kPortmap) program = kPortmapProgram, version = kPortmapVersion;
  if (service == Service::kAbort) program = kAbortProgram, version = kAbortVersion;
  // RFC 1831 8: a program not served here, a version of it not served
  // (with the versions that are: this is how an rpcbind client learns to
  // fall back to the portmapper's version 2, RFC 1833), a procedure not in
  // the program.
  if (header->program != program) return AcceptedReply(header->xid, AcceptStat::kProgUnavail);
  if (header->version != version)
    return AcceptedReply(header->xid, AcceptStat::kProgMismatch, {}, version, version);
  // Procedure 0 of every program answers nothing and does nothing (RFC
  // 1831's null procedure convention), the portmapper's PMAPPROC_NULL too.
  if (header->procedure == 0) {
    // Only the portmapper's null procedure is counted for faults and logged.
    if (service == Service::kPortmap) {
      fault = FaultFor(Call::kPortmapNull);
      AddLog("PMAPPROC_NULL");
    }
    return AcceptedReply(header->xid, AcceptStat::kSuccess);
  }

  if (service == Service::kPortmap) {
    // RFC 1833, section 3 (version 2): GETPORT answers the port of the
    // program, version and protocol asked for, 0 when none. The gateway
    // registers only the core channel on TCP. SET and UNSET from a client
    // are refused (false); DUMP and CALLIT are not served.
    if (header->procedure == kPortmapProcSet || header->procedure == kPortmapProcUnset) {
      XdrWriter out;
      out.PutBool(false);
      AddLog(header->procedure == kPortmapProcSet ? "PMAPPROC_SET refused" : "PMAPPROC_UNSET refused");
      return AcceptedReply(header->xid, AcceptStat::kSuccess, out.Bytes());
    }
    if (header->procedure != kPortmapProcGetPort) return AcceptedReply(header->xid, AcceptStat::kProcUnavail);
    const std::uint32_t askedProgram = reader.GetUint();
    const std::uint32_t askedVersion = reader.GetUint();
    const std::uint32_t protocol = reader.GetUint();
    reader.GetUint();  // port: ignored in a GETPORT
    // GETPORT takes exactly four unsigned integers; a shortfall or trailing bytes gives
    // GARBAGE_ARGS.
    if (!reader.Ok() || reader.Remaining() != 0) return AcceptedReply(header->xid, AcceptStat::kGarbageArgs);
    fault = FaultFor(Call::kPortmapGetPort);
    // Only an error-code fault changes the answer here; the other kinds act in SendReply.
    if (fault && fault->kind == Fault::Kind::kErrorCode) return AcceptedReply(header->xid, AcceptStat::kSystemErr);
    const bool core = askedProgram == kCoreProgram && askedVersion == kCoreVersion && protocol == kIpProtoTcp &&
                      options.coreRegistered;
    // Port 0 tells the client that nothing is registered for what it asked.
    const std::uint32_t port = core ? PortOf(listeners[1]) : 0;
    AddLog("PMAPPROC_GETPORT " + std::to_string(askedProgram) + " " + std::to_string(askedVersion) + " " +
           std::to_string(protocol) + " -> " + std::to_string(port));
    XdrWriter out;
    out.PutUint(port);
    return AcceptedReply(header->xid, AcceptStat::kSuccess, out.Bytes());
  }

  if (service == Service::kAbort) {
    if (header->procedure != kProcDeviceAbort) return AcceptedReply(header->xid, AcceptStat::kProcUnavail);
    const std::int32_t lid = reader.GetInt();
    if (!reader.Ok() || reader.Remaining() != 0) return AcceptedReply(header->xid, AcceptStat::kGarbageArgs);
    fault = FaultFor(Call::kDeviceAbort);
    std::int32_t error = 0;
    if (fault && fault->kind == Fault::Kind::kErrorCode) {
      error = fault->error;
      AddLog("device_abort lid " + std::to_string(lid) + " -> error " + std::to_string(error) + " (fault)");
    } else {
      std::string line;
      // The model gives the VXI-11 error and fills the log line.
      error = model.Abort(lid, line);
      AddLog(std::move(line));
    }
    XdrWriter out;
    out.PutInt(error);
    return AcceptedReply(header->xid, AcceptStat::kSuccess, out.Bytes());
  }

  const std::optional<Call> call = CoreCallOf(header->procedure);
  if (!call) return AcceptedReply(header->xid, AcceptStat::kProcUnavail);
  fault = FaultFor(*call);
  std::string results;
  if (fault && fault->kind == Fault::Kind::kErrorCode) {
    // The abort port is passed because create_link's results carry it in VXI-11.
    results = GatewayModel::ErrorResults(*call, fault->error, PortOf(listeners[2]));
    AddLog(std::string(CallName(*call)) + " -> error " + std::to_string(fault->error) + " (fault)");
  } else {
    bool garbage = false;
    std::string line;
    // The extra is applied only by kMoreBytesThanAsked; the other non-error kinds leave the
    // results alone.
    const int extra = fault && fault->kind == Fault::Kind::kMoreBytesThanAsked ? kMoreBytesThanAsked : 0;
    results = model.CoreCall(channel, *call, reader, garbage, extra, line);
    if (garbage) {
      AddLog(std::string(CallName(*call)) + " garbage arguments");
      return AcceptedReply(header->xid, AcceptStat::kGarbageArgs);
    }
    AddLog(std::move(line));
  }
  // Delays only core replies that succeeded; the sleep runs on this connection's thread, so other
  // connections are not held up.
  if (options.latency.count() > 0) std::this_thread::sleep_for(options.latency);
  return AcceptedReply(header->xid, AcceptStat::kSuccess, results);
}

bool Gateway::State::SendReply(int fd, Service, std::string reply, const std::optional<Fault>& fault) {
  using Kind = Fault::Kind;
  // With no fault, kErrorCode is a neutral default: every check below also tests `fault`, so the
  // reply is sent plainly.
  const Kind kind = fault ? fault->kind : Kind::kErrorCode;
  if (fault && kind == Kind::kDropConnection) {
    ::shutdown(fd, SHUT_RDWR);
    return false;
  }
  if (fault && kind == Kind::kNoReply) return true;
  // The xid is the reply's first four bytes, big-endian, so only its low byte changes: xid 1 goes
  // out as 0x5B.
  if (fault && kind == Kind::kWrongXid && reply.size() >= 4) reply[3] = static_cast<char>(reply[3] ^ 0x5A);
  if (fault && kind == Kind::kMalformedReply) {
    // The record is whole, its message is not: cut inside the results.
    const std::size_t header = 24;  // xid, REPLY, MSG_ACCEPTED, AUTH_NONE verifier, accept_stat
    // A 32-byte reply is cut to 26, the 24 header bytes plus 2 of the results; a reply of 24 bytes
    // or fewer is halved.
    reply.resize(reply.size() > header + 2 ? header + 2 : reply.size() / 2);
  }
  if (fault && kind == Kind::kTooLongReply) {
    XdrWriter mark;
    // The mark promises 16 MiB, but only the reply's own bytes follow, in a single unfragmented
    // record.
    mark.PutUint(kTooLongMark | kLastFragment);
    return SendAll(fd, mark.Bytes() + reply);
  }
  const std::string record = MarkRecord(reply, options.replyFragments);
  // The first four bytes are the first fragment's record mark, so the client must join a mark and
  // its data that arrive apart.
  if (fault && kind == Kind::kSplitReply) return SendAll(fd, record.substr(0, 4)) && SendAll(fd, record.substr(4));
  return SendAll(fd, record);
}

Gateway::Gateway(Options options) : state_(std::make_unique<State>(std::move(options))) {}

Gateway::~Gateway() { Stop(); }

// Ports are opened in Service order: the portmapper on the configured port, core and abort on free
// ones. On failure, the listeners already opened are closed.
bool Gateway::Start(std::string& why) {
  State& s = *state_;
  const std::uint16_t ports[3] = {s.options.portmapPort, 0, 0};
  for (int i = 0; i < 3; ++i) {
    s.listeners[i] = Listen(s.options.address, ports[i], why);
    if (s.listeners[i] < 0) {
      for (int j = 0; j < i; ++j) ::close(s.listeners[j]);
      return false;
    }
  }
  if (::pipe2(s.wake, O_CLOEXEC) != 0) {
    why = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  // The model learns the abort port before the acceptor can take any connection.
  s.model.SetAbortPort(PortOf(s.listeners[2]));
  s.acceptor = std::thread([&s] { s.AcceptLoop(); });
  return true;
}

void Gateway::Stop() {
  State& s = *state_;
  // An unstarted or already stopped gateway has no joinable acceptor, so a second Stop, or the
  // destructor after Stop, returns at once.
  if (!s.acceptor.joinable()) return;
  s.stopping = true;
  s.model.Shutdown();
  const char byte = 0;
  (void)!::write(s.wake[1], &byte, 1);
  s.acceptor.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard guard(s.mutex);
    // Shutting the sockets down makes each Serve thread's blocked recv return. The threads are
    // swapped out so they are joined without the mutex, which Serve itself takes as it ends.
    for (const int fd : s.connectionFds) ::shutdown(fd, SHUT_RDWR);
    threads.swap(s.connections);
  }
  for (std::thread& thread : threads) thread.join();
  // The listeners are closed only after every connection thread is joined, because Answer still
  // reads their ports through PortOf.
  for (int& fd : s.listeners) ::close(fd), fd = -1;
  ::close(s.wake[0]);
  ::close(s.wake[1]);
}

// These read the bound ports, so they are meaningful only between Start and Stop.
std::uint16_t Gateway::PortmapPort() const { return PortOf(state_->listeners[0]); }
std::uint16_t Gateway::CorePort() const { return PortOf(state_->listeners[1]); }
std::uint16_t Gateway::AbortPort() const { return PortOf(state_->listeners[2]); }

void Gateway::ReleaseOtherClientLock() { state_->model.ReleaseOtherClientLock(); }

Counters Gateway::counters() const { return state_->model.counters(); }

// Returns a copy taken under the mutex, so the caller can read it while connections still log.
std::vector<std::string> Gateway::Log() const {
  std::lock_guard guard(state_->mutex);
  return state_->log;
}

}  // namespace vxi11_emulator
