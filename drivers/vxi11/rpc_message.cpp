#include "drivers/vxi11/rpc_message.h"

#include <algorithm>

#include "drivers/vxi11/xdr.h"

namespace vxi11 {

namespace {

// RFC 5531 9: msg_type, reply_stat, accept_stat, reject_stat.
constexpr std::uint32_t kCall = 0;
constexpr std::uint32_t kReply = 1;
constexpr std::uint32_t kRpcVersion = 2;
constexpr std::uint32_t kMsgAccepted = 0;
constexpr std::uint32_t kMsgDenied = 1;
constexpr std::uint32_t kAcceptSuccess = 0;
constexpr std::uint32_t kProgUnavail = 1;
constexpr std::uint32_t kProgMismatch = 2;
constexpr std::uint32_t kAuthNone = 0;
// RFC 5531 8.2: the body of an opaque_auth holds at most 400 bytes.
constexpr std::uint32_t kMaxAuthBody = 400;
constexpr std::uint32_t kFragmentLength = ~kLastFragment;

}  // namespace

std::string CallRecord(std::uint32_t xid, std::uint32_t program, std::uint32_t version, std::uint32_t procedure,
                       std::string_view arguments) {
  XdrWriter message;
  message.PutUint(0);  // the record mark, filled in below once the length is known
  message.PutUint(xid);
  message.PutUint(kCall);
  message.PutUint(kRpcVersion);
  message.PutUint(program);
  message.PutUint(version);
  message.PutUint(procedure);
  message.PutUint(kAuthNone);  // credentials
  message.PutOpaque({});
  message.PutUint(kAuthNone);  // verifier
  message.PutOpaque({});
  message.PutRaw(arguments);
  std::string record = message.Take();
  const auto length = static_cast<std::uint32_t>(record.size() - kMarkSize) | kLastFragment;
  for (std::size_t k = 0; k < kMarkSize; ++k) record[k] = static_cast<char>(length >> (8 * (kMarkSize - 1 - k)));
  return record;
}

std::size_t RecordAssembler::Feed(std::string_view bytes) {
  std::size_t taken = 0;
  while (state_ == State::kPartial && taken < bytes.size()) {
    if (!inFragment_) {
      const std::size_t step = std::min(kMarkSize - markHave_, bytes.size() - taken);
      std::copy_n(bytes.data() + taken, step, mark_ + markHave_);
      markHave_ += step;
      taken += step;
      if (markHave_ < kMarkSize) break;
      markHave_ = 0;
      std::uint32_t mark = 0;
      for (char byte : mark_) mark = mark << 8 | static_cast<unsigned char>(byte);
      fragmentLeft_ = mark & kFragmentLength;
      lastFragment_ = (mark & kLastFragment) != 0;
      if (fragmentLeft_ > limit_ - record_.size()) {
        state_ = State::kTooLong;
        break;
      }
      inFragment_ = true;
    }
    const std::size_t step = std::min(fragmentLeft_, bytes.size() - taken);
    record_.append(bytes.data() + taken, step);
    fragmentLeft_ -= step;
    taken += step;
    if (fragmentLeft_ == 0) {
      inFragment_ = false;
      if (lastFragment_) state_ = State::kComplete;
    }
  }
  return taken;
}

Reply ParseReply(std::string_view record, std::uint32_t expectedXid) {
  XdrReader in(record);
  Reply reply;
  reply.xid = in.GetUint();
  const std::uint32_t type = in.GetUint();
  if (in.Failed()) return reply;
  if (type != kReply) {
    reply.kind = Reply::Kind::kNotAReply;
    return reply;
  }
  if (reply.xid != expectedXid) {
    reply.kind = Reply::Kind::kOtherCall;
    return reply;
  }
  const std::uint32_t replyStatus = in.GetUint();
  if (in.Failed()) return reply;
  if (replyStatus == kMsgDenied) {
    reply.status = in.GetUint();
    reply.kind = in.Failed() ? Reply::Kind::kMalformed : Reply::Kind::kDenied;
    return reply;
  }
  if (replyStatus != kMsgAccepted) return reply;
  in.GetUint();  // the verifier's flavour, whatever the server chose
  in.GetOpaque(kMaxAuthBody);
  const std::uint32_t acceptStatus = in.GetUint();
  if (in.Failed()) return reply;
  reply.status = acceptStatus;
  if (acceptStatus == kAcceptSuccess) {
    reply.kind = Reply::Kind::kSuccess;
    reply.results = in.Rest();
  } else if (acceptStatus == kProgUnavail || acceptStatus == kProgMismatch) {
    reply.kind = Reply::Kind::kProgramUnavailable;
  } else {
    reply.kind = Reply::Kind::kRefused;
  }
  return reply;
}

std::string ReplyProblem(const Reply& reply) {
  switch (reply.kind) {
    case Reply::Kind::kSuccess: return "no problem";
    case Reply::Kind::kOtherCall: return "it answered another call than the one asked";
    case Reply::Kind::kNotAReply: return "it sent something that is not an answer";
    case Reply::Kind::kDenied: return "it refused the call (RPC denied, " + std::to_string(reply.status) + ")";
    case Reply::Kind::kProgramUnavailable: return "it does not serve VXI-11 on that port";
    case Reply::Kind::kRefused: return "it could not carry out the call (RPC status " + std::to_string(reply.status) + ")";
    case Reply::Kind::kMalformed: break;
  }
  return "its answer is malformed";
}

}  // namespace vxi11
