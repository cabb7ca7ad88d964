// The VXI-11 client's byte rules on tables of bytes written out by hand from
// RFC 4506 (XDR), RFC 5531 (ONC RPC messages and record marking), RFC 1833
// (the portmapper) and the VXI-11 RPC definition: no socket, no emulator.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "drivers/vxi11/messages.h"
#include "drivers/vxi11/rpc_message.h"
#include "drivers/vxi11/xdr.h"

namespace {

using vxi11::Reply;

// Big-endian 4-byte units, written as numbers so the tables read as the RFCs do.
std::string Units(std::initializer_list<std::uint32_t> units) {
  // Each value is written most significant byte first, for example 0x0607AF becomes 00 06 07 AF.
  std::string bytes;
  for (std::uint32_t unit : units) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((unit >> shift) & 0xFF);
  }
  return bytes;
}

// Opaque data is preceded by its length and padded with zero bytes to a multiple of four. The
// length counts only the data, so "gpib0,14" takes its 8 bytes with no padding, and 5 bytes grow
// to 8.
TEST(XdrWriter, PutsEachKindAsRfc4506Says) {
  struct Case {
    const char* what;
    void (*put)(vxi11::XdrWriter&);
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"unsigned", [](vxi11::XdrWriter& w) { w.PutUint(0x0607AF); }, Units({0x0607AF})},
      {"negative int", [](vxi11::XdrWriter& w) { w.PutInt(-2); }, Units({0xFFFFFFFE})},
      {"true", [](vxi11::XdrWriter& w) { w.PutBool(true); }, Units({1})},
      {"empty opaque", [](vxi11::XdrWriter& w) { w.PutOpaque(""); }, Units({0})},
      {"1 byte, 3 of padding", [](vxi11::XdrWriter& w) { w.PutOpaque("N"); }, Units({1}) + std::string("N\0\0\0", 4)},
      {"4 bytes, no padding", [](vxi11::XdrWriter& w) { w.PutOpaque("abcd"); }, Units({4}) + "abcd"},
      {"device name", [](vxi11::XdrWriter& w) { w.PutOpaque("gpib0,14"); }, Units({8}) + "gpib0,14"},
      {"5 bytes, 3 of padding", [](vxi11::XdrWriter& w) { w.PutOpaque(std::string("\0\xff\0ab", 5)); },
       Units({5}) + std::string("\0\xff\0ab\0\0\0", 8)},
  };
  // Each case uses a fresh writer, so bytes left from one case never run into the next.
  for (const Case& c : cases) {
    vxi11::XdrWriter writer;
    c.put(writer);
    EXPECT_EQ(writer.Bytes(), c.bytes) << c.what;
  }
}

// Each case gives some bytes, a read whose result must be what the case expects, and whether the
// reader must end up failed.
TEST(XdrReader, RefusesWhatDoesNotFitOrIsOutOfRange) {
  struct Case {
    const char* what;
    std::string bytes;
    // For failing cases this checks what the read gives on failure: zero, false or empty.
    bool (*read)(vxi11::XdrReader&);  // true when the value read is the expected one
    bool failed;
  };
  // A bool must be exactly 0 or 1, padding must be present and all zero, and the length may not
  // exceed the limit or the bytes at hand. A length of 0xFFFFFFFF wraps past 32 bits once padding
  // is added, and must still be refused.
  const std::vector<Case> cases = {
      {"a whole unit", Units({0x12345678}), [](vxi11::XdrReader& r) { return r.GetUint() == 0x12345678u; }, false},
      {"three bytes of a unit", std::string("\0\0\1", 3), [](vxi11::XdrReader& r) { return r.GetUint() == 0; }, true},
      {"bool 1", Units({1}), [](vxi11::XdrReader& r) { return r.GetBool(); }, false},
      {"bool 2", Units({2}), [](vxi11::XdrReader& r) { return !r.GetBool(); }, true},
      {"opaque with its padding", Units({2}) + std::string("hi\0\0", 4),
       [](vxi11::XdrReader& r) { return r.GetOpaque(10) == "hi"; }, false},
      {"opaque without its padding", Units({2}) + "hi", [](vxi11::XdrReader& r) { return r.GetOpaque(10).empty(); },
       true},
      {"padding that is not zero", Units({2}) + std::string("hi\0x", 4),
       [](vxi11::XdrReader& r) { return r.GetOpaque(10).empty(); }, true},
      {"opaque over its limit", Units({5}) + std::string("hello\0\0\0", 8),
       [](vxi11::XdrReader& r) { return r.GetOpaque(4).empty(); }, true},
      {"length past the end", Units({0x7FFFFFFF}) + "abcd", [](vxi11::XdrReader& r) { return r.GetOpaque(~0u).empty(); },
       true},
      {"length that wraps with padding", Units({0xFFFFFFFF}) + "abcd",
       [](vxi11::XdrReader& r) { return r.GetOpaque(~0u).empty(); }, true},
  };
  for (const Case& c : cases) {
    vxi11::XdrReader reader(c.bytes);
    EXPECT_TRUE(c.read(reader)) << c.what;
    EXPECT_EQ(reader.Failed(), c.failed) << c.what;
    // Once failed, every later read gives nothing.
    if (c.failed) {
      // The failure sticks: a whole unit would still be readable after some cases, yet this read
      // must give 0.
      EXPECT_EQ(reader.GetUint(), 0u) << c.what;
    }
  }
}

// The record must be one fragment: its mark has the top bit set, meaning last fragment, and the
// body's length in the low 31 bits.
TEST(CallRecord, IsOneMarkedFragmentWithTheRfc5531Header) {
  // RFC 1833 PMAPPROC_GETPORT for DEVICE_CORE version 1 over TCP.
  const std::string record = vxi11::CallRecord(0x11223344, vxi11::kPortmapProgram, vxi11::kPortmapVersion,
                                               vxi11::kPortmapGetPort, vxi11::GetPortArguments(0x0607AF, 1));
  const std::string body = Units({0x11223344, 0, 2, 100000, 2, 3, 0, 0, 0, 0, 0x0607AF, 1, 6, 0});
  // The body here is 14 units, so the mark is 0x80000000 | 56.
  EXPECT_EQ(record, Units({0x80000000u | static_cast<std::uint32_t>(body.size())}) + body);
}

// Each argument builder is checked field by field in order, flags and sizes as whole units. The
// write data is padded like any opaque.
TEST(CallArguments, FollowTheRpcDefinitionsFieldOrder) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Create_LinkParms", vxi11::CreateLinkArguments(7, false, 10000, "gpib0,14"),
       Units({7, 0, 10000, 8}) + "gpib0,14"},
      {"Device_WriteParms", vxi11::WriteArguments(3, 1000, 0, vxi11::kFlagEnd, "N0"),
       Units({3, 1000, 0, 8, 2}) + std::string("N0\0\0", 4)},
      {"Device_ReadParms", vxi11::ReadArguments(3, 7, 1000, 0, 0, '\n'), Units({3, 7, 1000, 0, 0, 10})},
      {"Device_GenericParms", vxi11::GenericArguments(3, 0, 0, 10000), Units({3, 0, 0, 10000})},
      {"Device_LockParms", vxi11::LockArguments(3, vxi11::kFlagWaitLock, 10000), Units({3, 1, 10000})},
      {"Device_Link", vxi11::LinkArgument(-1), Units({0xFFFFFFFF})},
  };
  // The builders' bytes are compared directly, with no writer or reader in between.
  for (const Case& c : cases) EXPECT_EQ(c.bytes, c.expected) << c.what;
}

// The stream is cut at every position from 0 to its whole length and fed in two parts. The second
// part starts where the first Feed stopped, so Feed must return the bytes it consumed and never go
// past the record's end.
TEST(RecordAssembler, JoinsFragmentsHoweverTheBytesAreCut) {
  // Two fragments, "abc" then the last "defgh", followed by bytes of a next record.
  const std::string wire = Units({3}) + "abc" + Units({0x80000005}) + "defgh" + "NEXT";
  // The record ends just before the four bytes of "NEXT".
  const std::size_t recordEnd = wire.size() - 4;
  for (std::size_t cut = 0; cut <= wire.size(); ++cut) {
    vxi11::RecordAssembler assembler(100);
    const std::size_t first = assembler.Feed(std::string_view(wire).substr(0, cut));
    const std::size_t second = assembler.Feed(std::string_view(wire).substr(first));
    EXPECT_EQ(assembler.state(), vxi11::RecordAssembler::State::kComplete) << "cut at " << cut;
    EXPECT_EQ(assembler.Record(), "abcdefgh") << "cut at " << cut;
    EXPECT_EQ(first + second, recordEnd) << "cut at " << cut << ": no byte of the next record taken";
  }
}

// The limit is checked against a fragment's length from its mark, before its data is taken. A
// 0xFFFFFFFF mark is refused from the mark alone, and a refused record keeps no more than the
// limit.
TEST(RecordAssembler, RefusesARecordOverItsLimitBeforeTakingIt) {
  struct Case {
    const char* what;
    std::string wire;
    std::size_t limit;
    vxi11::RecordAssembler::State state;
  };
  const std::vector<Case> cases = {
      {"exactly the limit", Units({0x80000004}) + "abcd", 4, vxi11::RecordAssembler::State::kComplete},
      {"one byte over", Units({0x80000005}) + "abcde", 4, vxi11::RecordAssembler::State::kTooLong},
      {"over in its second fragment", Units({3}) + "abc" + Units({0x80000002}) + "de", 4,
       vxi11::RecordAssembler::State::kTooLong},
      {"a 2 GiB promise", Units({0xFFFFFFFF}), 1 << 20, vxi11::RecordAssembler::State::kTooLong},
      {"a mark cut short", std::string("\x80\0", 2), 4, vxi11::RecordAssembler::State::kPartial},
      {"empty fragments, then the last", Units({0}) + Units({0}) + Units({0x80000001}) + "z", 4,
       vxi11::RecordAssembler::State::kComplete},
  };
  for (const Case& c : cases) {
    vxi11::RecordAssembler assembler(c.limit);
    assembler.Feed(c.wire);
    EXPECT_EQ(assembler.state(), c.state) << c.what;
    EXPECT_LE(assembler.Record().size(), c.limit) << c.what;
  }
}

// The success record is an accepted reply header followed by two result units. Each case changes
// one field of the header to pick out one kind of reply.
TEST(ParseReply, TellsEachKindOfReply) {
  constexpr std::uint32_t xid = 42;
  const std::string success = Units({xid, 1, 0, 0, 0, 0}) + Units({0, 9});
  struct Case {
    const char* what;
    std::string record;
    Reply::Kind kind;
  };
  const std::vector<Case> cases = {
      {"accepted, success", success, Reply::Kind::kSuccess},
      {"verifier with a body", Units({xid, 1, 0, 1, 8, 1, 2, 0}) + Units({0}), Reply::Kind::kSuccess},
      {"another xid", Units({xid + 1, 1, 0, 0, 0, 0}), Reply::Kind::kOtherCall},
      {"a call", Units({xid, 0, 2, 100000, 2, 3}), Reply::Kind::kNotAReply},
      {"message type 2", Units({xid, 2}), Reply::Kind::kNotAReply},
      {"denied, RPC mismatch", Units({xid, 1, 1, 0, 2, 2}), Reply::Kind::kDenied},
      {"denied, cut short", Units({xid, 1, 1}), Reply::Kind::kMalformed},
      {"PROG_UNAVAIL", Units({xid, 1, 0, 0, 0, 1}), Reply::Kind::kProgramUnavailable},
      {"PROG_MISMATCH", Units({xid, 1, 0, 0, 0, 2, 1, 1}), Reply::Kind::kProgramUnavailable},
      {"PROC_UNAVAIL", Units({xid, 1, 0, 0, 0, 3}), Reply::Kind::kRefused},
      {"GARBAGE_ARGS", Units({xid, 1, 0, 0, 0, 4}), Reply::Kind::kRefused},
      {"SYSTEM_ERR", Units({xid, 1, 0, 0, 0, 5}), Reply::Kind::kRefused},
      {"reply_stat 2", Units({xid, 1, 2, 0, 0, 0}), Reply::Kind::kMalformed},
      {"verifier over 400 bytes", Units({xid, 1, 0, 0, 404}) + std::string(404, '\0') + Units({0}),
       Reply::Kind::kMalformed},
  };
  for (const Case& c : cases) {
    const Reply reply = vxi11::ParseReply(c.record, xid);
    EXPECT_EQ(reply.kind, c.kind) << c.what;
  }
  // results holds exactly the bytes after the accepted header.
  EXPECT_EQ(vxi11::ParseReply(success, xid).results, Units({0, 9}));
  // Every shorter cut of a success is malformed, never a success with less.
  for (std::size_t cut = 0; cut < 6 * 4; ++cut) {
    EXPECT_EQ(vxi11::ParseReply(success.substr(0, cut), xid).kind, Reply::Kind::kMalformed) << "cut at " << cut;
  }
}

// Each decoder wants exactly the units of its result: one unit too few or too many is refused, as
// is a value out of range.
TEST(DecodeResults, WantExactlyTheBytesOfTheirResult) {
  // Create_LinkResp: error, lid, abortPort, maxRecvSize.
  const auto link = vxi11::DecodeCreateLink(Units({0, 5, 1025, 4096}));
  ASSERT_TRUE(link);
  EXPECT_EQ(link->link, 5);
  EXPECT_EQ(link->abortPort, 1025);
  EXPECT_EQ(link->maxReceiveSize, 4096u);
  EXPECT_FALSE(vxi11::DecodeCreateLink(Units({0, 5, 1025})));
  EXPECT_FALSE(vxi11::DecodeCreateLink(Units({0, 5, 1025, 4096, 0})));
  // A port of 65536 does not fit in 16 bits, so the link is refused.
  EXPECT_FALSE(vxi11::DecodeCreateLink(Units({0, 5, 65536, 4096})));

  const auto write = vxi11::DecodeWrite(Units({0, 2}));
  ASSERT_TRUE(write);
  EXPECT_EQ(write->size, 2u);
  EXPECT_FALSE(vxi11::DecodeWrite(Units({0})));

  EXPECT_EQ(vxi11::DecodeError(Units({15})), 15);
  EXPECT_FALSE(vxi11::DecodeError(""));
  EXPECT_FALSE(vxi11::DecodeError(Units({0, 0})));

  EXPECT_EQ(vxi11::DecodePort(Units({1024})), 1024u);
  // 70000 is more than 16 bits can hold, so it is not a port.
  EXPECT_FALSE(vxi11::DecodePort(Units({70000})));

  const auto statusByte = vxi11::DecodeReadStb(Units({0, 0x41}));
  ASSERT_TRUE(statusByte);
  EXPECT_EQ(statusByte->statusByte, 0x41);
  // 0x141 does not fit in one byte, so it is refused as a status byte.
  EXPECT_FALSE(vxi11::DecodeReadStb(Units({0, 0x141})));
}

// Results are error, reason and then the data as an opaque. The data comes back without its
// padding, and anything longer than requested, cut short or followed by extra bytes is refused.
TEST(DecodeRead, GivesTheBytesAsSentAndRefusesMoreThanAsked) {
  struct Case {
    const char* what;
    std::string results;
    std::uint32_t requested;
    bool decoded;
    std::string data;
    std::int32_t reason;
  };
  const std::vector<Case> cases = {
      {"a sample record with END", Units({0, 4, 7}) + std::string("+01234\n\0", 8), 7, true, "+01234\n", 4},
      {"fewer than asked", Units({0, 4, 2}) + std::string("ab\0\0", 4), 7, true, "ab", 4},
      {"count reached", Units({0, 1, 1}) + std::string("\0\0\0\0", 4), 1, true, std::string(1, '\0'), 1},
      {"time-out with a part", Units({15, 0, 1}) + std::string("x\0\0\0", 4), 7, true, "x", 0},
      {"one byte more than asked", Units({0, 4, 8}) + "+01234\n!", 7, false, "", 0},
      {"data cut short", Units({0, 4, 7}) + "+0123", 7, false, "", 0},
      {"a byte left over", Units({0, 4, 1}) + std::string("a\0\0\0", 4) + "z", 7, false, "", 0},
  };
  for (const Case& c : cases) {
    const auto read = vxi11::DecodeRead(c.results, c.requested);
    ASSERT_EQ(read.has_value(), c.decoded) << c.what;
    // For cases that do not decode, only the decoded flag is checked.
    if (!read) continue;
    EXPECT_EQ(read->data, c.data) << c.what;
    EXPECT_EQ(read->reason, c.reason) << c.what;
  }
}

}  // namespace
