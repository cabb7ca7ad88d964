// libFuzzer target for what the VXI-11 client makes of a gateway's bytes:
// the records they assemble into, the RPC reply, and each procedure's
// results. No input may crash them, and what they accept must hold: a
// record never over its limit, a read's data never more than asked and
// always a slice of the bytes received, in order.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "drivers/vxi11/messages.h"
#include "drivers/vxi11/rpc_message.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

bool Within(std::string_view part, std::string_view whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the limit and where the network cuts the
  // stream; the rest is what the gateway sent.
  const std::size_t limit = 16 + data[0] * 16u;
  const std::size_t cut = data[1];
  const std::string_view wire(reinterpret_cast<const char*>(data) + 2, size - 2);

  vxi11::RecordAssembler assembler(limit);
  const std::size_t first = assembler.Feed(wire.substr(0, std::min(cut, wire.size())));
  const std::size_t second = assembler.Feed(wire.substr(first));
  if (first + second > wire.size()) Fail("took more bytes than given");
  if (assembler.Record().size() > limit) Fail("record over its limit");
  if (assembler.state() == vxi11::RecordAssembler::State::kComplete && first + second + 0 < assembler.Record().size()) {
    Fail("record longer than the bytes taken");
  }

  // Every record, complete or not, through every parser.
  const std::string& record = assembler.Record();
  const std::uint32_t xid = record.size() >= 4 ? static_cast<std::uint32_t>(static_cast<unsigned char>(record[0])) << 24 |
                                                     static_cast<std::uint32_t>(static_cast<unsigned char>(record[1])) << 16 |
                                                     static_cast<std::uint32_t>(static_cast<unsigned char>(record[2])) << 8 |
                                                     static_cast<std::uint32_t>(static_cast<unsigned char>(record[3]))
                                               : 0;
  const vxi11::Reply reply = vxi11::ParseReply(record, xid);
  if (reply.kind == vxi11::Reply::Kind::kSuccess && !Within(reply.results, record)) Fail("results outside the record");
  if (reply.kind != vxi11::Reply::Kind::kSuccess && !reply.results.empty()) Fail("results of a failed reply");
  (void)vxi11::ReplyProblem(reply);

  const std::string_view results = reply.kind == vxi11::Reply::Kind::kSuccess ? reply.results : std::string_view(record);
  const std::uint32_t requested = data[0];
  if (const auto read = vxi11::DecodeRead(results, requested)) {
    if (read->data.size() > requested) Fail("read data over the count asked");
    if (!Within(read->data, results)) Fail("read data outside the results");
    // Two units of error and reason, a unit of length, then the data itself.
    if (read->data.data() != results.data() + 12 && !read->data.empty()) Fail("read data shifted");
  }
  if (const auto link = vxi11::DecodeCreateLink(results)) {
    if (results.size() != 16) Fail("create_link's result is four units");
  }
  (void)vxi11::DecodeWrite(results);
  (void)vxi11::DecodeError(results);
  (void)vxi11::DecodePort(results);
  (void)vxi11::DecodeReadStb(results);
  return 0;
}
