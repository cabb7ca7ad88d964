// A small VXI-11 client of the tests' own, byte by byte on a TCP socket to
// 127.0.0.1, so that the tests can send what no well-made client sends
// (fragments, garbage, another program) and see every byte of a reply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tests/drivers/vxi11/emulator/onc_rpc.h"

namespace vxi11_test {

struct LinkReply {
  std::int32_t error = -1;
  std::int32_t lid = 0;
  std::uint32_t abortPort = 0;
  std::uint32_t maxRecvSize = 0;
};

struct ReadReply {
  std::int32_t error = -1;
  std::int32_t reason = 0;
  std::string data;
};

class RawRpcClient {
 public:
  // Connects to 127.0.0.1:port; Connected() says whether it could.
  explicit RawRpcClient(std::uint16_t port);
  ~RawRpcClient();
  RawRpcClient(const RawRpcClient&) = delete;
  RawRpcClient& operator=(const RawRpcClient&) = delete;
  bool Connected() const { return fd_ >= 0; }
  void Close();

  // Sends raw bytes as they are.
  bool SendBytes(const std::string& bytes);
  // Sends a call as one record of `fragments` fragments; returns its xid.
  std::uint32_t SendCall(std::uint32_t program, std::uint32_t version, std::uint32_t procedure,
                         const std::string& arguments, int fragments = 1);
  // The next record from the server: nullopt when the connection ended (or
  // nothing came for 30 s, the tests' guard against a hang).
  std::optional<std::string> ReceiveRecord();
  // The four bytes of the next record mark, as they came.
  std::optional<std::uint32_t> ReceiveMark();
  // Whether the server closed the connection (nothing more comes).
  bool PeerClosed();

  // A call and its reply (any xid); nullopt if none came.
  std::optional<vxi11_emulator::Reply> Call(std::uint32_t program, std::uint32_t version, std::uint32_t procedure,
                                            const std::string& arguments, int fragments = 1);

  // The VXI-11 core calls, each answered with its results decoded.
  LinkReply CreateLink(const std::string& device, bool lockDevice = false, std::uint32_t lockTimeout = 0);
  std::int32_t Write(std::int32_t lid, const std::string& data, std::int32_t flags, std::uint32_t ioTimeout = 1000,
                     std::uint32_t lockTimeout = 0, std::uint32_t* size = nullptr);
  ReadReply Read(std::int32_t lid, std::uint32_t requestSize, std::int32_t flags = 0, char termChar = 0,
                 std::uint32_t ioTimeout = 1000, std::uint32_t lockTimeout = 0);
  // device_readstb, device_trigger, device_clear, device_remote, device_local.
  std::int32_t Generic(std::uint32_t procedure, std::int32_t lid, std::int32_t flags = 0, std::uint32_t lockTimeout = 0,
                       std::uint32_t ioTimeout = 1000);
  std::int32_t Lock(std::int32_t lid, std::int32_t flags, std::uint32_t lockTimeout);
  // device_unlock, destroy_link: a link alone as argument.
  std::int32_t LinkOnly(std::uint32_t procedure, std::int32_t lid);
  // device_abort on an abort channel's connection.
  std::int32_t Abort(std::int32_t lid);
  // PMAPPROC_GETPORT on a portmapper's connection; nullopt without a reply.
  std::optional<std::uint32_t> GetPort(std::uint32_t program, std::uint32_t version, std::uint32_t protocol);

 private:
  int fd_ = -1;
  std::uint32_t nextXid_ = 0x1000;
  vxi11_emulator::RecordAssembler records_{1u << 26};
};

}  // namespace vxi11_test
