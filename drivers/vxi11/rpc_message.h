// ONC RPC version 2 over TCP, as far as a VXI-11 client needs it: a call
// in one record, and the reply's record taken apart (RFC 5531 9, 11).
// Pure functions of bytes, so that the fuzz target and the byte-table tests
// reach every check the connection relies on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vxi11 {

// RFC 5531 11 (record marking): each fragment starts with a 4-byte mark, its
// top bit set on the record's last fragment, the low 31 bits its length.
inline constexpr std::uint32_t kLastFragment = 0x80000000u;
inline constexpr std::size_t kMarkSize = 4;

// The call `procedure` of `program`/`version` with `arguments` already in
// XDR, with no credentials (AUTH_NONE), as one record of one fragment with
// its mark first: what goes into a single write on the connection.
std::string CallRecord(std::uint32_t xid, std::uint32_t program, std::uint32_t version, std::uint32_t procedure,
                       std::string_view arguments);

// Gathers the fragments of one record as bytes arrive, however the network
// cut them. A record longer than `limit` bytes (the fragments' sum) is
// refused before its bytes are taken, so a broken or hostile peer cannot make
// the client hold more than it expects.
class RecordAssembler {
 public:
  enum class State { kPartial, kComplete, kTooLong };

  explicit RecordAssembler(std::size_t limit) : limit_(limit) {}

  // Takes bytes from the front of `bytes` and returns how many it took: it
  // stops at the end of the record, and takes nothing once the record is
  // complete or refused.
  std::size_t Feed(std::string_view bytes);
  State state() const { return state_; }
  // The record's bytes without the marks; whole once state() is kComplete.
  const std::string& Record() const { return record_; }

 private:
  std::size_t limit_;
  State state_ = State::kPartial;
  std::string record_;
  char mark_[kMarkSize] = {};
  std::size_t markHave_ = 0;
  std::size_t fragmentLeft_ = 0;
  bool inFragment_ = false;
  bool lastFragment_ = false;
};

// What the reply to a call says (RFC 5531 9: rpc_msg, reply_body).
struct Reply {
  enum class Kind {
    kSuccess,             // MSG_ACCEPTED, SUCCESS: `results` are the procedure's
    kOtherCall,           // a reply, but to another xid
    kNotAReply,           // a CALL, or neither
    kDenied,              // MSG_DENIED (RPC_MISMATCH, AUTH_ERROR)
    kProgramUnavailable,  // PROG_UNAVAIL or PROG_MISMATCH: the program is not served here
    kRefused,             // PROC_UNAVAIL, GARBAGE_ARGS, SYSTEM_ERR or an unknown accept_stat
    kMalformed,           // cut short, or a field out of its range
  };
  Kind kind = Kind::kMalformed;
  std::string_view results;  // kSuccess: the bytes after the header, in the record given
  std::uint32_t xid = 0;     // the xid the reply carries, when it could be read
  std::uint32_t status = 0;  // kDenied: reject_stat; kRefused/kProgramUnavailable: accept_stat
};

Reply ParseReply(std::string_view record, std::uint32_t expectedXid);

// Plain words for a reply that is not kSuccess, for the operator's line.
std::string ReplyProblem(const Reply& reply);

}  // namespace vxi11
