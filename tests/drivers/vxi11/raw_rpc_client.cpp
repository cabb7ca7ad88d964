/*
 * Drives a VXI-11 server from a test over one loopback TCP connection. Each call's arguments are
 * built with XdrWriter, wrapped by CallMessage and MarkRecord, and sent whole; the reply comes
 * through a RecordAssembler kept across calls and is parsed by ParseReply. The next record is
 * taken as the answer without matching its xid, so calls must go one at a time. The decoders turn
 * a missing, rejected or malformed reply into error -1, and every wait on the socket is bounded by
 * a 30 s poll.
 */
#include "tests/drivers/vxi11/raw_rpc_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "tests/drivers/vxi11/emulator/vxi11_protocol.h"

namespace vxi11_test {

using namespace vxi11_emulator;

namespace {
// The longest any receive waits for data, so a silent server fails the test instead of hanging it.
constexpr int kGuardMs = 30000;
}

RawRpcClient::RawRpcClient(std::uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(port);
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A failed connect closes the socket, leaving fd_ at -1, so Connected() reports false.
  if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) Close();
  const int one = 1;
  // TCP_NODELAY sends each small record at once rather than holding it back to coalesce with later
  // data.
  if (fd_ >= 0) ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

RawRpcClient::~RawRpcClient() { Close(); }

void RawRpcClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool RawRpcClient::SendBytes(const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    // MSG_NOSIGNAL makes a closed peer an error return instead of SIGPIPE; a short send goes on
    // from where it stopped, and an interrupted one is retried.
    const ssize_t sent = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    at += static_cast<std::size_t>(sent);
  }
  return true;
}

std::uint32_t RawRpcClient::SendCall(std::uint32_t program, std::uint32_t version, std::uint32_t procedure,
                                     const std::string& arguments, int fragments) {
  // xids count up from 0x1000, one per call; Call discards the returned value.
  const std::uint32_t xid = nextXid_++;
  SendBytes(MarkRecord(CallMessage(xid, program, version, procedure, arguments), fragments));
  return xid;
}

std::optional<std::string> RawRpcClient::ReceiveRecord() {
  for (;;) {
    // Records already assembled are handed out before reading more, since one recv can bring
    // several.
    if (auto record = records_.Next()) return record;
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, kGuardMs) <= 0) return std::nullopt;
    char buffer[65536];
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    // A closed connection, a read error or a record over the 1u << 26 byte limit ends the wait
    // with nullopt.
    if (got <= 0 || !records_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)))) return std::nullopt;
  }
}

// Reads exactly four bytes straight off the socket, without passing them to the assembler, so a
// test sees the raw fragment header with its last-fragment bit.
std::optional<std::uint32_t> RawRpcClient::ReceiveMark() {
  unsigned char mark[4];
  std::size_t have = 0;
  while (have < 4) {
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, kGuardMs) <= 0) return std::nullopt;
    const ssize_t got = ::recv(fd_, mark + have, 4 - have, 0);
    if (got <= 0) return std::nullopt;
    have += static_cast<std::size_t>(got);
  }
  // Big-endian: bytes 80 00 00 0C give 0x8000000C, a last fragment of 12 bytes.
  return (std::uint32_t{mark[0]} << 24) | (std::uint32_t{mark[1]} << 16) | (std::uint32_t{mark[2]} << 8) | mark[3];
}

// True only for an orderly close, where recv returns 0 within the guard; a timeout, an error or a
// byte of data all give false.
bool RawRpcClient::PeerClosed() {
  pollfd ready{fd_, POLLIN, 0};
  if (::poll(&ready, 1, kGuardMs) <= 0) return false;
  char byte;
  return ::recv(fd_, &byte, 1, 0) == 0;
}

std::optional<Reply> RawRpcClient::Call(std::uint32_t program, std::uint32_t version, std::uint32_t procedure,
                                        const std::string& arguments, int fragments) {
  SendCall(program, version, procedure, arguments, fragments);
  const std::optional<std::string> record = ReceiveRecord();
  if (!record) return std::nullopt;
  return ParseReply(*record);
}

namespace {

// The results of a successful call; empty (and a reader that fails) otherwise.
std::string Results(const std::optional<Reply>& reply) {
  return reply && reply->accepted && reply->stat == AcceptStat::kSuccess ? reply->results : std::string{};
}

// The first word of the results, the error code; -1 when the reply was not a success or is shorter
// than four bytes. Any bytes after that word are not checked.
std::int32_t ErrorOf(const std::optional<Reply>& reply) {
  const std::string results = Results(reply);
  XdrReader reader(results);
  const std::int32_t error = reader.GetInt();
  return reader.Ok() ? error : -1;
}

}  // namespace

LinkReply RawRpcClient::CreateLink(const std::string& device, bool lockDevice, std::uint32_t lockTimeout) {
  XdrWriter args;
  // The arguments go in the order the server reads them: an int, the lock flag, the lock timeout,
  // then the device name as an opaque.
  args.PutInt(1234);
  args.PutBool(lockDevice);
  args.PutUint(lockTimeout);
  args.PutOpaque(device);
  const std::string results = Results(Call(kCoreProgram, kCoreVersion, kProcCreateLink, args.Bytes()));
  XdrReader reader(results);
  LinkReply link;
  link.error = reader.GetInt();
  link.lid = reader.GetInt();
  link.abortPort = reader.GetUint();
  link.maxRecvSize = reader.GetUint();
  // Short or extra result bytes make error -1, while the other fields keep whatever was read.
  if (!reader.Ok() || reader.Remaining() != 0) link.error = -1;
  return link;
}

std::int32_t RawRpcClient::Write(std::int32_t lid, const std::string& data, std::int32_t flags,
                                 std::uint32_t ioTimeout, std::uint32_t lockTimeout, std::uint32_t* size) {
  XdrWriter args;
  args.PutInt(lid);
  args.PutUint(ioTimeout);
  args.PutUint(lockTimeout);
  args.PutInt(flags);
  args.PutOpaque(data);
  const std::string results = Results(Call(kCoreProgram, kCoreVersion, kProcDeviceWrite, args.Bytes()));
  XdrReader reader(results);
  const std::int32_t error = reader.GetInt();
  const std::uint32_t written = reader.GetUint();
  // *size is set whatever the outcome; it is 0 when that word was missing.
  if (size != nullptr) *size = written;
  return reader.Ok() && reader.Remaining() == 0 ? error : -1;
}

ReadReply RawRpcClient::Read(std::int32_t lid, std::uint32_t requestSize, std::int32_t flags, char termChar,
                             std::uint32_t ioTimeout, std::uint32_t lockTimeout) {
  XdrWriter args;
  args.PutInt(lid);
  args.PutUint(requestSize);
  args.PutUint(ioTimeout);
  args.PutUint(lockTimeout);
  args.PutInt(flags);
  // Passing termChar through unsigned char sends a byte over 0x7F as 128..255 rather than a
  // negative int.
  args.PutInt(static_cast<unsigned char>(termChar));
  const std::string results = Results(Call(kCoreProgram, kCoreVersion, kProcDeviceRead, args.Bytes()));
  XdrReader reader(results);
  ReadReply read;
  read.error = reader.GetInt();
  read.reason = reader.GetInt();
  // No bound is given for the data, so only the record limit caps its length.
  read.data = reader.GetOpaque();
  if (!reader.Ok() || reader.Remaining() != 0) read.error = -1;
  return read;
}

std::int32_t RawRpcClient::Generic(std::uint32_t procedure, std::int32_t lid, std::int32_t flags,
                                   std::uint32_t lockTimeout, std::uint32_t ioTimeout) {
  XdrWriter args;
  // The order on the wire is lid, flags, lock timeout, io timeout, which swaps the last two
  // parameters of the signature.
  args.PutInt(lid);
  args.PutInt(flags);
  args.PutUint(lockTimeout);
  args.PutUint(ioTimeout);
  return ErrorOf(Call(kCoreProgram, kCoreVersion, procedure, args.Bytes()));
}

std::int32_t RawRpcClient::Lock(std::int32_t lid, std::int32_t flags, std::uint32_t lockTimeout) {
  XdrWriter args;
  args.PutInt(lid);
  args.PutInt(flags);
  args.PutUint(lockTimeout);
  return ErrorOf(Call(kCoreProgram, kCoreVersion, kProcDeviceLock, args.Bytes()));
}

std::int32_t RawRpcClient::LinkOnly(std::uint32_t procedure, std::int32_t lid) {
  XdrWriter args;
  args.PutInt(lid);
  return ErrorOf(Call(kCoreProgram, kCoreVersion, procedure, args.Bytes()));
}

std::int32_t RawRpcClient::Abort(std::int32_t lid) {
  XdrWriter args;
  args.PutInt(lid);
  return ErrorOf(Call(kAbortProgram, kAbortVersion, kProcDeviceAbort, args.Bytes()));
}

std::optional<std::uint32_t> RawRpcClient::GetPort(std::uint32_t program, std::uint32_t version,
                                                   std::uint32_t protocol) {
  XdrWriter args;
  args.PutUint(program);
  args.PutUint(version);
  args.PutUint(protocol);
  // The mapping's fourth word, its port, is sent as 0.
  args.PutUint(0);
  const std::string results = Results(Call(kPortmapProgram, kPortmapVersion, kPortmapProcGetPort, args.Bytes()));
  XdrReader reader(results);
  const std::uint32_t port = reader.GetUint();
  // A reply with more than one word is refused, as is one with none.
  if (!reader.Ok() || reader.Remaining() != 0) return std::nullopt;
  return port;
}

}  // namespace vxi11_test
