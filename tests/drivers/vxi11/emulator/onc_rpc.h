// ONC RPC version 2 over TCP (RFC 1831): the call and reply messages
// (section 8) and the record marking that frames them on a stream
// (section 10). Both sides are here: the gateway reads calls and writes
// replies; the tests' own raw client writes calls and reads replies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/drivers/vxi11/emulator/xdr.h"

namespace vxi11_emulator {

inline constexpr std::uint32_t kRpcVersion = 2;
inline constexpr std::uint32_t kMsgCall = 0;   // msg_type (RFC 1831 8)
inline constexpr std::uint32_t kMsgReply = 1;
inline constexpr std::uint32_t kMsgAccepted = 0;  // reply_stat
inline constexpr std::uint32_t kMsgDenied = 1;
inline constexpr std::uint32_t kRpcMismatch = 0;  // reject_stat

// accept_stat (RFC 1831 8).
enum class AcceptStat : std::uint32_t {
  kSuccess = 0,
  kProgUnavail = 1,
  kProgMismatch = 2,
  kProcUnavail = 3,
  kGarbageArgs = 4,
  kSystemErr = 5,
};

// A record's fragments (RFC 1831 10): a four-byte header each, its top bit
// set on the last fragment, the other 31 bits the fragment's length.
inline constexpr std::uint32_t kLastFragment = 0x80000000u;

// Collects a stream's bytes into records, fragment by fragment.
class RecordAssembler {
 public:
  // Records longer than `limit` bytes are refused: Feed() then fails.
  explicit RecordAssembler(std::size_t limit) : limit_(limit) {}
  // Takes bytes from the stream; false once a record is over the limit.
  bool Feed(std::string_view bytes);
  // The next whole record, if one has come.
  std::optional<std::string> Next();

 private:
  std::size_t limit_;
  std::string pending_;  // bytes not yet sorted into fragments
  std::string record_;   // fragments of the record under way
  std::vector<std::string> done_;
  bool failed_ = false;
};

// `message` as one record of `fragments` fragments of near-equal size.
std::string MarkRecord(std::string_view message, int fragments = 1);

struct CallHeader {
  std::uint32_t xid = 0;
  std::uint32_t rpcVersion = 0;
  std::uint32_t program = 0;
  std::uint32_t version = 0;
  std::uint32_t procedure = 0;
};

// Reads a call's header and skips its credentials and verifier (any flavor,
// body at most 400 bytes: RFC 1831 8, opaque_auth), leaving `reader` at the
// procedure's arguments. nullopt for what is not a call; then `xid` is set
// if the message had at least that much.
std::optional<CallHeader> ReadCallHeader(XdrReader& reader, std::optional<std::uint32_t>& xid);

// An accepted reply, with AUTH_NONE as verifier. `results` follow SUCCESS;
// PROG_MISMATCH carries the lowest and highest version served.
std::string AcceptedReply(std::uint32_t xid, AcceptStat stat, std::string_view results = {},
                          std::uint32_t low = 0, std::uint32_t high = 0);
// A call of an RPC version other than 2: MSG_DENIED, RPC_MISMATCH 2..2.
std::string RpcMismatchReply(std::uint32_t xid);

// For the tests' client: a call with AUTH_NONE credentials.
std::string CallMessage(std::uint32_t xid, std::uint32_t program, std::uint32_t version, std::uint32_t procedure,
                        std::string_view arguments);

struct Reply {
  std::uint32_t xid = 0;
  bool accepted = false;
  AcceptStat stat = AcceptStat::kSystemErr;
  std::string results;  // the rest of the message after accept_stat
};
// nullopt for a message that is not a well-formed reply header.
std::optional<Reply> ParseReply(std::string_view message);

}  // namespace vxi11_emulator
