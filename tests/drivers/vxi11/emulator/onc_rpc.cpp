/*
 * ONC RPC record marking and message headers for the emulator. RecordAssembler turns the
 * record-marked bytes of a TCP stream into whole records, and MarkRecord splits a message into
 * fragments the other way. ReadCallHeader and ParseReply decode call and reply headers, while
 * AcceptedReply, RpcMismatchReply and CallMessage encode them with AUTH_NONE. Callers Feed bytes
 * as they arrive, then drain Next until it is empty.
 */
#include "tests/drivers/vxi11/emulator/onc_rpc.h"

#include <algorithm>

namespace vxi11_emulator {

namespace {

constexpr std::uint32_t kAuthNone = 0;
constexpr std::uint32_t kMaxAuthBody = 400;  // opaque body<400> (RFC 1831 8)

// Needs at least four bytes; Feed only calls it once pending_ has them.
std::uint32_t BigEndian(std::string_view bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

void PutAuthNone(XdrWriter& out) {
  out.PutUint(kAuthNone);
  out.PutOpaque({});
}

}  // namespace

// Returns true while more bytes may still complete a record, and false once the record would pass
// limit_; after that every Feed fails.
bool RecordAssembler::Feed(std::string_view bytes) {
  if (failed_) return false;
  pending_.append(bytes);
  for (;;) {
    if (pending_.size() < 4) return true;
    const std::uint32_t header = BigEndian(pending_);
    const std::size_t length = header & ~kLastFragment;
    // Checked against the header's length before the fragment body arrives, so an oversized
    // fragment fails at once.
    if (record_.size() + length > limit_) {
      failed_ = true;
      return false;
    }
    if (pending_.size() < 4 + length) return true;
    record_.append(pending_, 4, length);
    pending_.erase(0, 4 + length);
    // The moved-from record_ is cleared so the next record starts empty.
    if ((header & kLastFragment) != 0) done_.push_back(std::move(record_)), record_.clear();
  }
}

// Records come out in the order their last fragments arrived.
std::optional<std::string> RecordAssembler::Next() {
  if (done_.empty()) return std::nullopt;
  std::string record = std::move(done_.front());
  done_.erase(done_.begin());
  return record;
}

// Fragment lengths use ceiling division, and the last fragment takes the rest. For example, 10
// bytes in 3 fragments gives 4, 4, 2. With 2 bytes in 4 fragments it gives 1, 1, 0, 0, so the
// trailing fragments are empty.
std::string MarkRecord(std::string_view message, int fragments) {
  fragments = std::max(1, fragments);
  const std::size_t size = (message.size() + fragments - 1) / fragments;
  std::string out;
  std::size_t at = 0;
  for (int i = 0; i < fragments; ++i) {
    const std::size_t length = i + 1 == fragments ? message.size() - at : std::min(size, message.size() - at);
    XdrWriter header;
    header.PutUint(static_cast<std::uint32_t>(length) | (i + 1 == fragments ? kLastFragment : 0));
    out += header.Bytes();
    out.append(message.substr(at, length));
    at += length;
  }
  return out;
}

// xid is set as soon as it is read, so the caller can still answer a call whose later fields fail
// to decode.
std::optional<CallHeader> ReadCallHeader(XdrReader& reader, std::optional<std::uint32_t>& xid) {
  CallHeader call;
  call.xid = reader.GetUint();
  if (!reader.Ok()) return std::nullopt;
  xid = call.xid;
  if (reader.GetUint() != kMsgCall || !reader.Ok()) return std::nullopt;
  call.rpcVersion = reader.GetUint();
  call.program = reader.GetUint();
  call.version = reader.GetUint();
  call.procedure = reader.GetUint();
  // Both auth fields are skipped whatever their flavour; a body over 400 bytes fails the reader.
  for (int auth = 0; auth < 2; ++auth) {  // credentials, then verifier
    reader.GetUint();
    reader.GetOpaque(kMaxAuthBody);
  }
  if (!reader.Ok()) return std::nullopt;
  return call;
}

std::string AcceptedReply(std::uint32_t xid, AcceptStat stat, std::string_view results, std::uint32_t low,
                          std::uint32_t high) {
  XdrWriter out;
  out.PutUint(xid);
  out.PutUint(kMsgReply);
  out.PutUint(kMsgAccepted);
  PutAuthNone(out);
  out.PutUint(static_cast<std::uint32_t>(stat));
  // Only a program mismatch carries the version range, and only success carries results.
  if (stat == AcceptStat::kProgMismatch) {
    out.PutUint(low);
    out.PutUint(high);
  }
  std::string message = out.Take();
  if (stat == AcceptStat::kSuccess) message.append(results);
  return message;
}

std::string RpcMismatchReply(std::uint32_t xid) {
  XdrWriter out;
  out.PutUint(xid);
  out.PutUint(kMsgReply);
  out.PutUint(kMsgDenied);
  out.PutUint(kRpcMismatch);
  out.PutUint(kRpcVersion);
  out.PutUint(kRpcVersion);
  return out.Take();
}

std::string CallMessage(std::uint32_t xid, std::uint32_t program, std::uint32_t version, std::uint32_t procedure,
                        std::string_view arguments) {
  XdrWriter out;
  out.PutUint(xid);
  out.PutUint(kMsgCall);
  out.PutUint(kRpcVersion);
  out.PutUint(program);
  out.PutUint(version);
  out.PutUint(procedure);
  PutAuthNone(out);
  PutAuthNone(out);
  std::string message = out.Take();
  message.append(arguments);
  return message;
}

std::optional<Reply> ParseReply(std::string_view message) {
  XdrReader reader(message);
  Reply reply;
  reply.xid = reader.GetUint();
  if (reader.GetUint() != kMsgReply) return std::nullopt;
  const std::uint32_t replyStat = reader.GetUint();
  if (!reader.Ok()) return std::nullopt;
  // A denied reply keeps its undecoded body in results; an accepted one skips the verifier first.
  if (replyStat != kMsgAccepted) {
    reply.accepted = false;
    reply.results = std::string(message.substr(reader.Position()));
    return reply;
  }
  reply.accepted = true;
  reader.GetUint();
  reader.GetOpaque(kMaxAuthBody);
  reply.stat = static_cast<AcceptStat>(reader.GetUint());
  if (!reader.Ok()) return std::nullopt;
  reply.results = std::string(message.substr(reader.Position()));
  return reply;
}

}  // namespace vxi11_emulator
