// The emulated VXI-11 gateway, call by call, through the tests' own raw
// RPC client, in a network namespace of the test's own (port 111 is the
// portmapper's there). What each case expects comes from the VXI-11 texts
// and RFC 1831/1833 named in the emulator's sources; the recorder's bytes
// come from the simulated recorder itself, read directly.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "sim/instrument.h"
#include "sim/sim_config.h"
#include "tests/drivers/vxi11/emulator/gateway.h"
#include "tests/drivers/vxi11/emulator/vxi11_protocol.h"
#include "tests/drivers/vxi11/raw_rpc_client.h"
#include "tests/support/private_network.h"

namespace {

using namespace vxi11_emulator;
using vxi11_test::RawRpcClient;
using Clock = std::chrono::steady_clock;

// Set once in main, before any test runs; SetUp skips every test when it is false, giving
// g_privateNetworkWhy as the reason.
bool g_privateNetwork = false;
std::string g_privateNetworkWhy;

// One block of records. ReadRecorderDirectly and the transfer tests read exactly this many records
// before they ask for the header.
constexpr std::int32_t kRecords = prologix_emulator::RecorderOnBus::kRecordsPerBlock;

// What the simulated recorder sends, read straight from its model.
struct RecorderBytes {
  // One entry per record read. Each entry is trimmed to the count the instrument reported, so a
  // short record keeps its real length.
  std::vector<std::string> records;
  // Read one byte at a time after "N0", in the same way the transfer test reads it through the
  // gateway.
  std::string header;
};

// Builds a new instrument from the simulator's configuration, with no gateway and no network. It
// reads kRecords records, sends "N0" and then reads kHeaderSize single bytes. The result is the
// reference that every gateway read in these tests must equal byte for byte.
RecorderBytes ReadRecorderDirectly() {
  gpibsim::Instrument instrument;
  instrument.Start(gpibsim::ReadConfig());
  RecorderBytes bytes;
  for (int i = 0; i < kRecords; ++i) {
    gpibsim::Record record{};
    const auto outcome = instrument.Read(record.data(), static_cast<std::int32_t>(record.size()));
    // outcome.ibcnt bounds the copy, so bytes past what the instrument gave are never kept.
    bytes.records.emplace_back(reinterpret_cast<const char*>(record.data()), outcome.ibcnt);
  }
  const unsigned char command[] = {'N', '0'};
  // The header comes only after the command, so the order here (records, then "N0", then header)
  // must match the order the tests use through the gateway.
  instrument.Receive(command, 2);
  for (std::size_t i = 0; i < gpibsim::kHeaderSize; ++i) {
    unsigned char byte = 0;
    instrument.Read(&byte, 1);
    bytes.header.push_back(static_cast<char>(byte));
  }
  return bytes;
}

// Waits for a condition of the gateway, never for a fixed time.
bool WaitFor(const std::function<bool()>& ready) {
  // The 30-second guard turns a condition that never holds into a false return, which every caller
  // ASSERTs, instead of a test that hangs.
  const auto guard = Clock::now() + std::chrono::seconds(30);
  while (!ready()) {
    if (Clock::now() > guard) return false;
    // Polls every millisecond until the condition holds; no fixed sleep stands in for the
    // gateway's progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class Vxi11Emulator : public ::testing::Test {
 protected:
  // Without the private network, port 111 and the loopback gateway cannot be set up, so every test
  // in this fixture is skipped.
  void SetUp() override {
    if (!g_privateNetwork) GTEST_SKIP() << g_privateNetworkWhy;
  }

  // Replaces gateway_, which destroys any earlier gateway. The ASSERT leaves only this helper, so
  // a gateway that fails to start is recorded as a failure while the test body goes on.
  void Start(Options options = {}) {
    gateway_ = std::make_unique<Gateway>(std::move(options));
    std::string why;
    ASSERT_TRUE(gateway_->Start(why)) << why;
  }

  // A core channel found as every client finds it: through port 111.
  std::unique_ptr<RawRpcClient> Core() {
    // Looks up the core channel through the portmapper: GETPORT for the core program and version
    // over TCP. The checks are EXPECTs, so a failed lookup still returns a client aimed at port 0,
    // and later calls on it fail.
    RawRpcClient portmap(111);
    EXPECT_TRUE(portmap.Connected());
    const auto port = portmap.GetPort(kCoreProgram, kCoreVersion, kIpProtoTcp);
    EXPECT_TRUE(port.has_value());
    auto core = std::make_unique<RawRpcClient>(static_cast<std::uint16_t>(port.value_or(0)));
    EXPECT_TRUE(core->Connected());
    return core;
  }

  // The one gateway of the running test. Each Start replaces it, and the tests that loop over
  // cases Stop it before the next Start.
  std::unique_ptr<Gateway> gateway_;
};

// ---- the portmapper (RFC 1833, version 2 over TCP; RFC 1831 replies) ----

TEST_F(Vxi11Emulator, PortmapperAnswersTheCoreChannelOnlyOnTcp) {
  Start();
  // Only the core program, at its version, over TCP maps to the core port. UDP, another version,
  // the abort program and an unrelated program all get port 0, and each of them is still answered.
  struct Case {
    const char* what;
    std::uint32_t program, version, protocol;
    bool core;
  } const cases[] = {
      {"core, TCP", kCoreProgram, kCoreVersion, kIpProtoTcp, true},
      {"core, UDP", kCoreProgram, kCoreVersion, kIpProtoUdp, false},
      {"core, version 2", kCoreProgram, 2, kIpProtoTcp, false},
      {"abort channel", kAbortProgram, kAbortVersion, kIpProtoTcp, false},
      {"NFS", 100003, 3, kIpProtoTcp, false},
  };
  // One portmapper connection serves all the cases in turn, so the gateway must answer several
  // calls on one connection.
  RawRpcClient portmap(111);
  ASSERT_TRUE(portmap.Connected());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto port = portmap.GetPort(c.program, c.version, c.protocol);
    ASSERT_TRUE(port.has_value());
    EXPECT_EQ(*port, c.core ? gateway_->CorePort() : 0u);
  }
  // The core channel listens on a port of its own, not on the portmapper's port.
  EXPECT_NE(gateway_->CorePort(), 111);
}

// With the core service unregistered, GETPORT still replies.
TEST_F(Vxi11Emulator, PortmapperWithoutTheServiceAnswersPortZero) {
  Options options;
  options.coreRegistered = false;
  Start(options);
  RawRpcClient portmap(111);
  // Comparing against an optional holding 0 tells a reply of port 0 apart from no reply at all.
  EXPECT_EQ(portmap.GetPort(kCoreProgram, kCoreVersion, kIpProtoTcp), std::optional<std::uint32_t>(0));
}

TEST_F(Vxi11Emulator, PortmapperRefusesWhatItDoesNotServe) {
  Start();
  struct Case {
    const char* what;
    std::uint32_t program, version, procedure;
    AcceptStat stat;
    // Checked only for SUCCESS. SET is accepted but answers four zero bytes, meaning the mapping
    // was not registered.
    std::string results;  // for SUCCESS
  } const cases[] = {
      {"NULL", kPortmapProgram, kPortmapVersion, kPortmapProcNull, AcceptStat::kSuccess, ""},
      {"SET refused", kPortmapProgram, kPortmapVersion, kPortmapProcSet, AcceptStat::kSuccess,
       std::string("\0\0\0\0", 4)},
      {"DUMP", kPortmapProgram, kPortmapVersion, 4, AcceptStat::kProcUnavail, ""},
      {"CALLIT", kPortmapProgram, kPortmapVersion, 5, AcceptStat::kProcUnavail, ""},
      {"rpcbind version 4", kPortmapProgram, 4, 3, AcceptStat::kProgMismatch, ""},
      {"rpcbind version 3", kPortmapProgram, 3, 3, AcceptStat::kProgMismatch, ""},
      {"another program", kCoreProgram, kCoreVersion, kProcCreateLink, AcceptStat::kProgUnavail, ""},
  };
  // One connection again: a refused call must not spoil the calls that follow it.
  RawRpcClient portmap(111);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Four zero words form a mapping (program, version, protocol, port). NULL takes no arguments,
    // so it is sent an empty string.
    XdrWriter args;  // a mapping, for the procedures that take one
    for (int i = 0; i < 4; ++i) args.PutUint(0);
    const auto reply = portmap.Call(c.program, c.version, c.procedure,
                                    c.procedure == kPortmapProcNull ? std::string{} : args.Bytes());
    ASSERT_TRUE(reply.has_value());
    ASSERT_TRUE(reply->accepted);
    EXPECT_EQ(reply->stat, c.stat);
    if (c.stat == AcceptStat::kSuccess) {
      EXPECT_EQ(reply->results, c.results);
    }
    // A PROG_MISMATCH reply carries the lowest and highest versions served. Both are
    // kPortmapVersion, so exactly one portmapper version is offered.
    if (c.stat == AcceptStat::kProgMismatch) {
      XdrReader versions(reply->results);
      EXPECT_EQ(versions.GetUint(), kPortmapVersion);
      EXPECT_EQ(versions.GetUint(), kPortmapVersion);
    }
  }
}

TEST_F(Vxi11Emulator, AnotherRpcVersionIsDenied) {
  Start();
  RawRpcClient portmap(111);
  // The ten words are: xid 77, CALL, RPC version 3, program, version, procedure 0, then flavour
  // and length zero for both the credential and the verifier.
  XdrWriter call;  // an RPC version 3 call of PMAPPROC_NULL
  for (std::uint32_t word : {77u, kMsgCall, 3u, kPortmapProgram, kPortmapVersion, 0u, 0u, 0u, 0u, 0u})
    call.PutUint(word);
  // Sent raw, as one marked record, because the client's own Call would always write RPC version
  // 2.
  ASSERT_TRUE(portmap.SendBytes(MarkRecord(call.Bytes())));
  const auto record = portmap.ReceiveRecord();
  ASSERT_TRUE(record.has_value());
  XdrReader reply(*record);
  // The denial echoes xid 77 and says MSG_DENIED with RPC_MISMATCH. It then gives the lowest and
  // highest RPC versions accepted, both 2.
  EXPECT_EQ(reply.GetUint(), 77u);
  EXPECT_EQ(reply.GetUint(), kMsgReply);
  EXPECT_EQ(reply.GetUint(), kMsgDenied);
  EXPECT_EQ(reply.GetUint(), kRpcMismatch);
  EXPECT_EQ(reply.GetUint(), 2u);
  EXPECT_EQ(reply.GetUint(), 2u);
}

// ---- a whole transfer, as the program makes it ----

TEST_F(Vxi11Emulator, ATransferReadsEveryRecordAndTheHeaderByteForByte) {
  // The reference is read before the gateway starts, from an instrument of its own.
  const RecorderBytes expected = ReadRecorderDirectly();
  Start();
  auto core = Core();
  // The data address, linked with lockDevice set and a lock timeout of 10000.
  const auto data = core->CreateLink("gpib0,14", true, 10000);
  ASSERT_EQ(data.error, kNoError);
  EXPECT_EQ(data.abortPort, gateway_->AbortPort());
  // 1024 is also the limit that ParameterAndSupportErrors meets, where a 1025-byte write is
  // refused.
  EXPECT_EQ(data.maxRecvSize, 1024u);
  // device_clear comes first, as it does in the program's conversation. GenericCallsOnTheRecorder
  // shows that a clear restarts the records from the first one.
  ASSERT_EQ(core->Generic(kProcDeviceClear, data.lid), kNoError);
  for (int i = 0; i < kRecords; ++i) {
    const auto read = core->Read(data.lid, 7);
    ASSERT_EQ(read.error, kNoError) << "record " << i + 1;
    ASSERT_EQ(read.data, expected.records[i]) << "record " << i + 1;
    // Each 7-byte read ends both on the request count and on END.
    ASSERT_EQ(read.reason, kReasonEnd | kReasonRequestCount) << "record " << i + 1;
  }
  // The command address gets a link of its own, with a lid different from the data link's.
  const auto command = core->CreateLink("gpib0,15", true, 10000);
  ASSERT_EQ(command.error, kNoError);
  EXPECT_NE(command.lid, data.lid);
  ASSERT_EQ(core->Generic(kProcDeviceClear, command.lid), kNoError);
  std::uint32_t written = 0;
  // "N0" is written with the END flag. The gateway reports 2 bytes written through the
  // out-parameter.
  ASSERT_EQ(core->Write(command.lid, "N0", kFlagEnd, 1000, 0, &written), kNoError);
  EXPECT_EQ(written, 2u);
  std::string header;
  for (std::size_t i = 0; i < gpibsim::kHeaderSize; ++i) {
    const auto read = core->Read(data.lid, 1);
    ASSERT_EQ(read.error, kNoError);
    header += read.data;
    // Every one-byte read meets its request count. END is added only on the last header byte, for
    // example byte kHeaderSize−1 when i + 1 == kHeaderSize.
    EXPECT_EQ(read.reason, kReasonRequestCount | (i + 1 == gpibsim::kHeaderSize ? kReasonEnd : 0)) << i;
  }
  EXPECT_EQ(header, expected.header);
  EXPECT_EQ(core->LinkOnly(kProcDestroyLink, data.lid), kNoError);
  EXPECT_EQ(core->LinkOnly(kProcDestroyLink, command.lid), kNoError);
  const Counters counters = gateway_->counters();
  EXPECT_EQ(counters.linksOpen, 0);
  EXPECT_EQ(counters.locksHeld, 0);
  // bytesRead counts only data delivered to the client: kRecords reads of 7 bytes plus the header
  // bytes.
  EXPECT_EQ(counters.bytesRead, static_cast<std::int64_t>(kRecords * 7 + gpibsim::kHeaderSize));
}

// Where EOI comes is the instrument's: the read's reason says what ended it.
TEST_F(Vxi11Emulator, ReasonBitsFollowWhereTheInstrumentSendsEoi) {
  const RecorderBytes expected = ReadRecorderDirectly();
  struct Case {
    prologix_emulator::EoiMode eoi;
    std::int32_t lastRecordReason, otherReason;
  } const cases[] = {
      {prologix_emulator::EoiMode::kEveryRecord, kReasonEnd | kReasonRequestCount, kReasonEnd | kReasonRequestCount},
      {prologix_emulator::EoiMode::kEndOfBlock, kReasonEnd | kReasonRequestCount, kReasonRequestCount},
      {prologix_emulator::EoiMode::kNever, kReasonRequestCount, kReasonRequestCount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.eoi));
    Options options;
    options.eoi = c.eoi;
    // A fresh gateway per mode; the previous one was stopped at the end of the last pass.
    Start(options);
    auto core = Core();
    const auto link = core->CreateLink("gpib0,14");
    ASSERT_EQ(link.error, kNoError);
    for (int i = 0; i < kRecords; ++i) {
      const auto read = core->Read(link.lid, 7);
      ASSERT_EQ(read.data, expected.records[i]);
      // i + 1 == kRecords picks the last record of the block, the only place where kEndOfBlock
      // differs from the other records.
      ASSERT_EQ(read.reason, i + 1 == kRecords ? c.lastRecordReason : c.otherReason) << i;
    }
    gateway_->Stop();
  }
}

// A read ends at termChar only when the flag says it is set; the bytes
// after it come with the next read, none lost.
TEST_F(Vxi11Emulator, TermCharEndsAReadOnlyWithItsFlag) {
  const RecorderBytes expected = ReadRecorderDirectly();
  const std::string& first = expected.records[0];
  ASSERT_GE(first.size(), 4u);
  // The terminator is taken from the first record's third byte, so it surely occurs there. Its
  // first occurrence may still be earlier; if byte 0 has the same value, stop is 1.
  const char term = first[2];
  const std::size_t stop = first.find(term) + 1;
  Options options;
  // With EOI never sent, only the term character or the count can end a read.
  options.eoi = prologix_emulator::EoiMode::kNever;
  Start(options);
  auto core = Core();
  const auto link = core->CreateLink("gpib0,14");
  auto read = core->Read(link.lid, 7, kFlagTermCharSet, term);
  EXPECT_EQ(read.data, first.substr(0, stop));
  // When the first occurrence is the 7th byte, stop is 7 and the request count is met at the same
  // byte, so both reason bits are set.
  EXPECT_EQ(read.reason, kReasonTermChar | (stop == 7 ? kReasonRequestCount : 0));
  // Asks exactly for the rest of the record, 7 − stop bytes, to show that nothing after the term
  // character was dropped.
  read = core->Read(link.lid, static_cast<std::uint32_t>(7 - stop));
  EXPECT_EQ(read.data, first.substr(stop));
  // The same term character is passed without kFlagTermCharSet, so the whole 7-byte second record
  // comes back and the read ends on the count alone.
  read = core->Read(link.lid, 7, 0, term);  // the same character, no flag
  EXPECT_EQ(read.data, expected.records[1]);
  EXPECT_EQ(read.reason, kReasonRequestCount);
}

// device_clear of the data address starts the recorder's conversation
// again, as the simulated driver's ibclr does; the calls that only touch
// the bus (trigger, remote, local, a serial poll) leave it where it was.
TEST_F(Vxi11Emulator, GenericCallsOnTheRecorder) {
  const RecorderBytes expected = ReadRecorderDirectly();
  Start();
  auto core = Core();
  const auto link = core->CreateLink("gpib0,14");
  struct Case {
    const char* what;
    std::uint32_t procedure;
    // Two records have been read before each call, so 2 means the position was left alone and 0
    // means the conversation started over.
    int nextRecord;  // 0-based record read after the call, two records having been read
  } const cases[] = {
      {"device_trigger", kProcDeviceTrigger, 2},   {"device_remote", kProcDeviceRemote, 2},
      {"device_local", kProcDeviceLocal, 2},       {"device_readstb", kProcDeviceReadStb, 2},
      {"device_clear", kProcDeviceClear, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case first clears, which puts the recorder back at record 0, so the cases do not depend
    // on one another.
    ASSERT_EQ(core->Generic(kProcDeviceClear, link.lid), kNoError);
    ASSERT_EQ(core->Read(link.lid, 7).data, expected.records[0]);
    ASSERT_EQ(core->Read(link.lid, 7).data, expected.records[1]);
    if (c.procedure == kProcDeviceReadStb) {
      XdrWriter args;
      // The generic parameters: link id, flags 0, lock timeout 0 and io_timeout 1000.
      for (std::uint32_t word : {static_cast<std::uint32_t>(link.lid), 0u, 0u, 1000u}) args.PutUint(word);
      const auto reply = core->Call(kCoreProgram, kCoreVersion, kProcDeviceReadStb, args.Bytes());
      ASSERT_TRUE(reply.has_value());
      XdrReader results(reply->results);
      EXPECT_EQ(results.GetInt(), kNoError);
      EXPECT_EQ(results.GetUint(), 0u) << "the recorder never asks for service";
      // The results hold only the error and the status byte; Remaining() of 0 shows that no extra
      // words follow.
      EXPECT_EQ(results.Remaining(), 0u);
    } else {
      EXPECT_EQ(core->Generic(c.procedure, link.lid), kNoError);
    }
    EXPECT_EQ(core->Read(link.lid, 7).data, expected.records[c.nextRecord]);
  }
}

// ---- create_link's device names (VXI-11.2) ----

TEST_F(Vxi11Emulator, DeviceNamesAreParsedAsAGpibGatewayNamesThem) {
  struct Case {
    const char* interfaceName;
    // The error that create_link gives for an interface name the gateway lacks. The rows with 1
    // expect kSyntaxError where the rows with 3 expect kDeviceNotAccessible.
    std::int32_t unknownInterfaceError;
    const char* device;
    std::int32_t error;
  } const cases[] = {
      {"gpib0", 3, "gpib0,14", kNoError},
      {"gpib0", 3, "GPIB0,14", kNoError},
      {"gpib0", 3, "gpib0", kNoError},
      {"gpib0", 3, "gpib0,14,3", kNoError},
      {"gpib0", 3, "gpib0,0", kNoError},
      {"gpib0", 3, "gpib0,30", kNoError},
      {"gpib0", 3, "gpib0,31", kInvalidAddress},
      {"gpib0", 3, "gpib0,-1", kInvalidAddress},
      {"gpib0", 3, "gpib0,x", kInvalidAddress},
      {"gpib0", 3, "gpib0,", kInvalidAddress},
      {"gpib0", 3, "gpib0,14,31", kInvalidAddress},
      {"gpib0", 3, "gpib0,1,2,3", kInvalidAddress},
      {"gpib0", 3, "hpib,14", kDeviceNotAccessible},
      {"gpib0", 1, "hpib,14", kSyntaxError},
      {"gpib0", 3, "inst0", kDeviceNotAccessible},
      {"gpib0", 3, "", kDeviceNotAccessible},
      {"hpib", 3, "hpib,14", kNoError},
      {"hpib", 3, "gpib0,14", kDeviceNotAccessible},
  };
  // The rows show that interface names match without regard to case, that a bare interface name
  // links the interface, and that primary addresses 0 to 30 are accepted. A primary of 31, −1, a
  // non-digit or nothing is invalid, as is a secondary of 31 or a fourth part.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.interfaceName) + " / " + c.device);
    Options options;
    options.interfaceName = c.interfaceName;
    options.unknownInterfaceError = c.unknownInterfaceError;
    Start(options);
    auto core = Core();
    const auto link = core->CreateLink(c.device);
    EXPECT_EQ(link.error, c.error);
    // A link is counted only when create_link succeeds, so a refused name never leaves one open.
    EXPECT_EQ(gateway_->counters().linksOpen, c.error == kNoError ? 1 : 0);
    if (c.error != kNoError) {
      // A refused create_link answers lid 0.
      EXPECT_EQ(link.lid, 0);
    }
    gateway_->Stop();
  }
}

// ---- each call's errors (VXI-11 B.5 error codes, B.6 calls) ----

TEST_F(Vxi11Emulator, CallsOnALinkTheChannelDoesNotHaveAnswerInvalidLink) {
  Start();
  auto core = Core();
  auto other = Core();
  // The link belongs to the other channel; 999 was never created. Core must treat both as unknown.
  const auto link = other->CreateLink("gpib0,14");  // another connection's link
  ASSERT_EQ(link.error, kNoError);
  for (const std::int32_t lid : {link.lid, 999}) {
    SCOPED_TRACE(lid);
    EXPECT_EQ(core->Write(lid, "x", kFlagEnd), kInvalidLinkIdentifier);
    EXPECT_EQ(core->Read(lid, 7).error, kInvalidLinkIdentifier);
    for (std::uint32_t procedure :
         {kProcDeviceReadStb, kProcDeviceTrigger, kProcDeviceClear, kProcDeviceRemote, kProcDeviceLocal})
      EXPECT_EQ(core->Generic(procedure, lid), kInvalidLinkIdentifier) << procedure;
    EXPECT_EQ(core->Lock(lid, 0, 0), kInvalidLinkIdentifier);
    EXPECT_EQ(core->LinkOnly(kProcDeviceUnlock, lid), kInvalidLinkIdentifier);
    // Even destroy_link is refused here, so the other channel's link survives; the count of 1
    // below confirms it.
    EXPECT_EQ(core->LinkOnly(kProcDestroyLink, lid), kInvalidLinkIdentifier);
  }
  EXPECT_EQ(gateway_->counters().linksOpen, 1);
}

TEST_F(Vxi11Emulator, ParameterAndSupportErrors) {
  Start();
  auto core = Core();
  const auto link = core->CreateLink("gpib0,15");
  const auto interfaceLink = core->CreateLink("gpib0");
  // 99 is a sentinel that shows the refused write really sets the written size to 0.
  std::uint32_t size = 99;
  // 1025 bytes is one more than maxRecvSize, so the write is refused and nothing is written.
  // Exactly 1024 bytes is accepted next.
  EXPECT_EQ(core->Write(link.lid, std::string(1025, 'a'), kFlagEnd, 1000, 0, &size), kParameterError);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(core->Write(link.lid, std::string(1024, 'a'), kFlagEnd, 1000, 0, &size), kNoError);
  EXPECT_EQ(size, 1024u);
  // This link was created without a lock, so unlocking it reports that no lock is held.
  EXPECT_EQ(core->LinkOnly(kProcDeviceUnlock, link.lid), kNoLockHeldByThisLink);
  // A link with no address names the interface itself, which takes neither writes nor reads.
  EXPECT_EQ(core->Write(interfaceLink.lid, "x", kFlagEnd), kOperationNotSupported);
  EXPECT_EQ(core->Read(interfaceLink.lid, 1).error, kOperationNotSupported);
  XdrWriter docmd;
  // device_docmd arguments: the link id, six zero words and an empty opaque. The call is answered
  // kOperationNotSupported.
  for (int i = 0; i < 7; ++i) docmd.PutUint(i == 0 ? static_cast<std::uint32_t>(link.lid) : 0);
  docmd.PutOpaque({});
  const auto reply = core->Call(kCoreProgram, kCoreVersion, kProcDeviceDoCmd, docmd.Bytes());
  ASSERT_TRUE(reply.has_value());
  XdrReader results(reply->results);
  EXPECT_EQ(results.GetInt(), kOperationNotSupported);
}

TEST_F(Vxi11Emulator, InterruptChannelRefusedOrAcceptedOncePerChannel) {
  XdrWriter remote;
  // Five words, in the shape create_intr_chan takes, naming where interrupts would go.
  for (std::uint32_t word : {0x7F000001u, 4000u, kInterruptProgram, 1u, 0u}) remote.PutUint(word);
  struct Case {
    bool accepted;
    std::int32_t create1, create2, destroy1, destroy2;
  } const cases[] = {
      {false, kOperationNotSupported, kOperationNotSupported, kOperationNotSupported, kOperationNotSupported},
      {true, kNoError, kChannelAlreadyEstablished, kNoError, kChannelNotEstablished},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accepted);
    Options options;
    options.interruptChannel = c.accepted;
    Start(options);
    auto core = Core();
    // Returns the first integer of the results. When there is no reply at all, it reads from an
    // empty string instead.
    const auto error = [&](std::uint32_t procedure, const std::string& args) {
      const auto reply = core->Call(kCoreProgram, kCoreVersion, procedure, args);
      const std::string bytes = reply ? reply->results : std::string{};
      XdrReader results(bytes);
      return results.GetInt();
    };
    // Create twice, then destroy twice. When accepted, the second create finds the channel already
    // set up and the second destroy finds none. When refused, all four calls are unsupported.
    EXPECT_EQ(error(kProcCreateIntrChan, remote.Bytes()), c.create1);
    EXPECT_EQ(error(kProcCreateIntrChan, remote.Bytes()), c.create2);
    EXPECT_EQ(error(kProcDestroyIntrChan, {}), c.destroy1);
    EXPECT_EQ(error(kProcDestroyIntrChan, {}), c.destroy2);
    gateway_->Stop();
  }
}

// A gateway that polls the bus before it links: an absent address refused.
TEST_F(Vxi11Emulator, NoDeviceAtTheAddressRefusedAtCreateLink) {
  // absentDeviceLinkError makes create_link refuse the empty address 5 with the chosen error.
  // Address 14 and the interface link still succeed.
  for (const std::int32_t error : {kDeviceNotAccessible, kInvalidAddress}) {
    Options options;
    options.absentDeviceLinkError = error;
    Start(options);
    auto core = Core();
    EXPECT_EQ(core->CreateLink("gpib0,5").error, error);
    EXPECT_EQ(core->CreateLink("gpib0,14").error, kNoError);
    EXPECT_EQ(core->CreateLink("gpib0").error, kNoError);
    gateway_->Stop();
  }
}

// No device at the address: how a gateway answers is not said; both ways.
TEST_F(Vxi11Emulator, NoDeviceAtTheAddress) {
  for (const std::int32_t absentError : {kIoError, kIoTimeout}) {
    SCOPED_TRACE(absentError);
    Options options;
    options.absentDeviceError = absentError;
    Start(options);
    auto core = Core();
    const auto link = core->CreateLink("gpib0,5");
    // By default, a link to an empty address succeeds; only the calls made on it then fail.
    ASSERT_EQ(link.error, kNoError);  // a GPIB address is not probed when linked
    const auto before = Clock::now();
    // The write and the clear give the chosen error. When that error is kIoTimeout, the write must
    // first have waited its full 200 ms io_timeout.
    EXPECT_EQ(core->Write(link.lid, "N0", kFlagEnd, 200), absentError);
    if (absentError == kIoTimeout) {
      EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(200));
    }
    EXPECT_EQ(core->Generic(kProcDeviceClear, link.lid, 0, 0, 200), absentError);
    // A read from an empty address always times out, whichever error the writes give.
    EXPECT_EQ(core->Read(link.lid, 7, 0, 0, 200).error, kIoTimeout);
    gateway_->Stop();
  }
}

// A silent instrument: error 15 once io_timeout has passed, and not before.
TEST_F(Vxi11Emulator, ASilentInstrumentTimesOutAfterIoTimeout) {
  Start();
  auto core = Core();
  const auto link = core->CreateLink("gpib0,15");  // a listener that never talks
  // For io_timeout values of 0, 50 and 300 ms, each read returns kIoTimeout with no data, and only
  // after at least that many milliseconds.
  for (const std::uint32_t timeout : {0u, 50u, 300u}) {
    const auto before = Clock::now();
    const auto read = core->Read(link.lid, 7, 0, 0, timeout);
    EXPECT_EQ(read.error, kIoTimeout);
    EXPECT_TRUE(read.data.empty());
    EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(timeout));
  }
}

// A timed-out read after some bytes: with them or without, both ways.
TEST_F(Vxi11Emulator, ATimeoutAfterSomeBytes) {
  const RecorderBytes expected = ReadRecorderDirectly();
  for (const bool partial : {true, false}) {
    SCOPED_TRACE(partial);
    Options options;
    options.eoi = prologix_emulator::EoiMode::kNever;
    // The recorder sends no EOI and falls silent after its block. The request for 10 bytes can
    // then only end by timing out.
    options.after = prologix_emulator::AfterOutput::kFallsSilent;
    options.partialDataOnTimeout = partial;
    Start(options);
    auto core = Core();
    const auto link = core->CreateLink("gpib0,14");
    // Reads all records but the last, so only the last record's bytes remain to be sent.
    for (int i = 0; i + 1 < kRecords; ++i) ASSERT_EQ(core->Read(link.lid, 7).error, kNoError);
    const auto read = core->Read(link.lid, 10, 0, 0, 50);
    EXPECT_EQ(read.error, kIoTimeout);
    // With partialDataOnTimeout set, the bytes received before the timeout come back with the
    // error. Without it, they are dropped.
    EXPECT_EQ(read.data, partial ? expected.records.back() : std::string{});
    gateway_->Stop();
  }
}

// ---- locks (VXI-11 B.6: create_link's lockDevice, device_lock, waitlock) ----

TEST_F(Vxi11Emulator, ALockHeldByAnotherLinkIsRefusedOrWaitedFor) {
  Start();
  auto first = Core();
  auto second = Core();
  // The holder links with a lock and a lock timeout of 0.
  const auto holder = first->CreateLink("gpib0,14", true, 0);
  ASSERT_EQ(holder.error, kNoError);
  EXPECT_EQ(gateway_->counters().locksHeld, 1);
  // A lock request on the same device is refused at once, and again after waiting 100.
  EXPECT_EQ(second->CreateLink("gpib0,14", true, 0).error, kDeviceLockedByAnotherLink);
  EXPECT_EQ(second->CreateLink("gpib0,14", true, 100).error, kDeviceLockedByAnotherLink);
  // Linking without a lock succeeds even while the device is locked; only the calls made on the
  // link are refused.
  const auto waiter = second->CreateLink("gpib0,14");
  ASSERT_EQ(waiter.error, kNoError);
  // Address 15 has its own lock, so the holder's lock does not block it.
  EXPECT_EQ(second->CreateLink("gpib0,15", true, 0).error, kNoError);  // another device, another lock
  EXPECT_EQ(second->Read(waiter.lid, 7).error, kDeviceLockedByAnotherLink);
  // Even with kFlagWaitLock, the read waits only its lock timeout of 50 and is then refused.
  EXPECT_EQ(second->Read(waiter.lid, 7, kFlagWaitLock, 0, 1000, 50).error, kDeviceLockedByAnotherLink);
  EXPECT_EQ(second->Write(waiter.lid, "x", kFlagEnd), kDeviceLockedByAnotherLink);
  EXPECT_EQ(second->Generic(kProcDeviceClear, waiter.lid), kDeviceLockedByAnotherLink);
  EXPECT_EQ(second->Generic(kProcDeviceRemote, waiter.lid), kDeviceLockedByAnotherLink);
  EXPECT_EQ(second->Lock(waiter.lid, 0, 0), kDeviceLockedByAnotherLink);
  EXPECT_EQ(second->LinkOnly(kProcDeviceUnlock, waiter.lid), kNoLockHeldByThisLink);
  EXPECT_EQ(first->Read(holder.lid, 7).error, kNoError);  // the holder goes on
  // Asking again for a lock the link already holds is refused with kDeviceLockedByAnotherLink; it
  // is not granted twice.
  EXPECT_EQ(first->Lock(holder.lid, 0, 0), kDeviceLockedByAnotherLink);  // the lock does not count

  // A call that waits for the lock goes on once the holder lets go.
  auto waiting = std::async(std::launch::async, [&] { return second->Lock(waiter.lid, kFlagWaitLock, 30000); });
  // The waiting count shows that the lock call has reached the gateway and blocked there, so the
  // unlock below cannot come first and make the test pass by chance.
  ASSERT_TRUE(WaitFor([&] { return gateway_->counters().waiting == 1; }));
  EXPECT_EQ(first->LinkOnly(kProcDeviceUnlock, holder.lid), kNoError);
  EXPECT_EQ(waiting.get(), kNoError);
  // The lock has passed to the waiter, so the former holder is now the one refused.
  EXPECT_EQ(first->Read(holder.lid, 7).error, kDeviceLockedByAnotherLink);
  EXPECT_EQ(second->LinkOnly(kProcDeviceUnlock, waiter.lid), kNoError);
}

// How a holder lets go: unlock, destroy_link, or its connection ending.
TEST_F(Vxi11Emulator, ALockGoesWithItsLinkAndItsConnection) {
  struct Case {
    const char* what;
    // Each way of letting go must wake a create_link that is blocked on the lock.
    std::function<void(RawRpcClient&, std::int32_t)> letGo;
  } const cases[] = {
      {"unlock", [](RawRpcClient& c, std::int32_t lid) { c.LinkOnly(kProcDeviceUnlock, lid); }},
      {"destroy_link", [](RawRpcClient& c, std::int32_t lid) { c.LinkOnly(kProcDestroyLink, lid); }},
      {"connection closed", [](RawRpcClient& c, std::int32_t) { c.Close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    auto first = Core();
    auto second = Core();
    const auto holder = first->CreateLink("gpib0,14", true, 0);
    ASSERT_EQ(holder.error, kNoError);
    // Waits up to 30000 for the lock, in the create_link itself.
    auto waiting = std::async(std::launch::async, [&] { return second->CreateLink("gpib0,14", true, 30000); });
    ASSERT_TRUE(WaitFor([&] { return gateway_->counters().waiting == 1; }));
    c.letGo(*first, holder.lid);
    EXPECT_EQ(waiting.get().error, kNoError);
    // The one lock left is the waiter's; the holder's lock went with its unlock, its link or its
    // connection.
    EXPECT_EQ(gateway_->counters().locksHeld, 1);
    gateway_->Stop();
  }
}

TEST_F(Vxi11Emulator, AnotherClientsLockHeldThenReleased) {
  struct Case {
    const char* what;
    std::chrono::milliseconds holdFor;
    bool releasedByTest;
  } const cases[] = {
      {"released while waited for", std::chrono::milliseconds(-1), true},
      {"held for a while", std::chrono::milliseconds(100), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options options;
    options.lockedByOtherClient = true;
    options.otherLockFor = c.holdFor;
    // The time is taken before Start because the other client's hold begins when the gateway
    // starts.
    const auto before = Clock::now();  // the other client holds it from the gateway's start
    Start(options);
    auto core = Core();
    if (c.releasedByTest) {
      // A 50 ms wait is refused first, which shows the lock is really held before the waiting call
      // begins.
      EXPECT_EQ(core->CreateLink("gpib0,14", true, 50).error, kDeviceLockedByAnotherLink);
      auto waiting = std::async(std::launch::async, [&] { return core->CreateLink("gpib0,14", true, 30000); });
      ASSERT_TRUE(WaitFor([&] { return gateway_->counters().waiting == 1; }));
      gateway_->ReleaseOtherClientLock();
      EXPECT_EQ(waiting.get().error, kNoError);
    } else {
      EXPECT_EQ(core->CreateLink("gpib0,14", true, 30000).error, kNoError);
      EXPECT_GE(Clock::now() - before, c.holdFor);
    }
    gateway_->Stop();
  }
}

// ---- the abort channel (VXI-11 B.6, device_abort) ----

TEST_F(Vxi11Emulator, DeviceAbortEndsAReadInProgress) {
  Start();
  auto core = Core();
  const auto link = core->CreateLink("gpib0,15");
  ASSERT_EQ(link.error, kNoError);
  // The abort channel is a separate connection, on the port that create_link reported.
  RawRpcClient abort(static_cast<std::uint16_t>(link.abortPort));
  ASSERT_TRUE(abort.Connected());
  // An abort with nothing in progress is still answered kNoError. An unknown link id gets
  // kInvalidLinkIdentifier.
  EXPECT_EQ(abort.Abort(link.lid), kNoError);  // nothing under way: answered all the same
  EXPECT_EQ(abort.Abort(link.lid + 100), kInvalidLinkIdentifier);
  // Address 15 never talks, so this read would wait its 60 s io_timeout without the abort.
  auto reading = std::async(std::launch::async, [&] { return core->Read(link.lid, 7, 0, 0, 60000); });
  // The read is known to be blocked in the gateway before the abort is sent.
  ASSERT_TRUE(WaitFor([&] { return gateway_->counters().waiting == 1; }));
  EXPECT_EQ(abort.Abort(link.lid), kNoError);
  EXPECT_EQ(reading.get().error, kAbort);
  // Only the abort that ended a read is counted; the idle abort above is not.
  EXPECT_EQ(gateway_->counters().aborts, 1);
  // The link goes on after an abort.
  EXPECT_EQ(core->Read(link.lid, 7, 0, 0, 0).error, kIoTimeout);
}

// ---- record marking (RFC 1831 10) and garbage ----

TEST_F(Vxi11Emulator, CallsInManyFragmentsOrPiecesAreTakenWhole) {
  Start();
  auto core = Core();
  // create_link arguments: client id 1, lockDevice false, lock timeout 0 and the device name. Each
  // call that is taken whole opens a link.
  XdrWriter args;
  args.PutInt(1);
  args.PutBool(false);
  args.PutUint(0);
  args.PutOpaque("gpib0,14");
  // The same call is sent in 1, 2, 5 and 40 fragments. Each must be reassembled into one call,
  // giving four links.
  for (const int fragments : {1, 2, 5, 40}) {
    SCOPED_TRACE(fragments);
    const auto reply = core->Call(kCoreProgram, kCoreVersion, kProcCreateLink, args.Bytes(), fragments);
    ASSERT_TRUE(reply.has_value());
    XdrReader results(reply->results);
    EXPECT_EQ(results.GetInt(), kNoError);
  }
  // One byte a TCP segment.
  const std::string record = MarkRecord(CallMessage(42, kCoreProgram, kCoreVersion, kProcCreateLink, args.Bytes()), 3);
  // Three fragments, written one byte per send, so fragment marks and bodies arrive split at every
  // point.
  for (const char byte : record) ASSERT_TRUE(core->SendBytes(std::string(1, byte)));
  const auto reply = core->ReceiveRecord();
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(ParseReply(*reply)->xid, 42u);
  // Five links: four from the loop and one from the byte-by-byte call.
  EXPECT_EQ(gateway_->counters().linksOpen, 5);
}

TEST_F(Vxi11Emulator, RepliesInFragmentsWhenTold) {
  const RecorderBytes expected = ReadRecorderDirectly();
  Options options;
  options.replyFragments = 3;
  Start(options);
  auto core = Core();
  const auto link = core->CreateLink("gpib0,14");
  ASSERT_EQ(link.error, kNoError);
  EXPECT_EQ(core->Read(link.lid, 7).data, expected.records[0]);
  XdrWriter args;
  for (std::uint32_t word : {static_cast<std::uint32_t>(link.lid), 7u, 1000u, 0u, 0u, 0u}) args.PutUint(word);
  // Only the first record mark is read; the rest of the reply is left unread.
  core->SendCall(kCoreProgram, kCoreVersion, kProcDeviceRead, args.Bytes());
  const auto first = core->ReceiveMark();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first & kLastFragment, 0u) << "the first of three fragments is not the last";
  // The reply: 24 bytes of header, 12 of error, reason and length, 8 of
  // data padded; the first fragment is its first third, rounded up.
  const std::uint32_t replySize = 24 + 12 + 8;
  // 24 + 12 + 8 = 44 bytes. (44 + 2) / 3 = 15 bytes in the first fragment, without the
  // last-fragment bit.
  EXPECT_EQ(*first & ~kLastFragment, (replySize + 2) / 3);
}

TEST_F(Vxi11Emulator, GarbageAndUnknownProceduresAreRefused) {
  Start();
  auto core = Core();
  struct Case {
    const char* what;
    std::uint32_t program, version, procedure;
    std::string arguments;
    AcceptStat stat;
  } const cases[] = {
      {"create_link cut short", kCoreProgram, kCoreVersion, kProcCreateLink, std::string(6, '\0'),
       AcceptStat::kGarbageArgs},
      {"create_link with bytes after", kCoreProgram, kCoreVersion, kProcCreateLink, std::string(20, '\0'),
       AcceptStat::kGarbageArgs},
      {"a boolean of 2", kCoreProgram, kCoreVersion, kProcCreateLink,
       std::string("\0\0\0\1\0\0\0\2\0\0\0\0\0\0\0\0", 16), AcceptStat::kGarbageArgs},
      {"device_read without termChar", kCoreProgram, kCoreVersion, kProcDeviceRead, std::string(16, '\0'),
       AcceptStat::kGarbageArgs},
      {"procedure 21", kCoreProgram, kCoreVersion, 21, "", AcceptStat::kProcUnavail},
      {"procedure 99", kCoreProgram, kCoreVersion, 99, "", AcceptStat::kProcUnavail},
      {"core version 2", kCoreProgram, 2, kProcCreateLink, "", AcceptStat::kProgMismatch},
      {"the abort program on the core channel", kAbortProgram, kAbortVersion, 1, "", AcceptStat::kProgUnavail},
      {"the null procedure", kCoreProgram, kCoreVersion, 0, "", AcceptStat::kSuccess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto reply = core->Call(c.program, c.version, c.procedure, c.arguments);
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->accepted);
    EXPECT_EQ(reply->stat, c.stat);
  }
  // None of the refused calls left a link behind.
  EXPECT_EQ(gateway_->counters().linksOpen, 0);
}

// ---- faults, as a client must meet them ----

TEST_F(Vxi11Emulator, FaultsShowOnTheWireAsTheyAreNamed) {
  // device_read arguments: link 1, 7 bytes, io_timeout 1000, lock timeout 0, flags 0 and termChar
  // 0. Lid 1 holds because each case first ASSERTs that its link gets lid 1.
  XdrWriter readArgs;
  for (std::uint32_t word : {1u, 7u, 1000u, 0u, 0u, 0u}) readArgs.PutUint(word);
  using Kind = Fault::Kind;
  struct Case {
    const char* what;
    Fault fault;
    std::function<void(RawRpcClient&)> check;
  } const cases[] = {
      {"an error code", {Call::kDeviceRead, 2, Kind::kErrorCode, kIoError},
       [&](RawRpcClient& c) {
         EXPECT_EQ(c.Read(1, 7).error, kNoError);
         EXPECT_EQ(c.Read(1, 7).error, kIoError);
         // The number 2 in the fault faults the second read alone: the first and third reads
         // succeed.
         EXPECT_EQ(c.Read(1, 7).error, kNoError);
       }},
      {"a dropped connection", {Call::kDeviceRead, 1, Kind::kDropConnection, 0},
       [&](RawRpcClient& c) {
         c.SendCall(kCoreProgram, kCoreVersion, kProcDeviceRead, readArgs.Bytes());
         // After a dropped connection, the peer has closed and no reply comes.
         EXPECT_TRUE(c.PeerClosed());
       }},
      {"a wrong xid", {Call::kDeviceRead, 1, Kind::kWrongXid, 0},
       [&](RawRpcClient& c) {
         const std::uint32_t xid = c.SendCall(kCoreProgram, kCoreVersion, kProcDeviceRead, readArgs.Bytes());
         const auto reply = ParseReply(c.ReceiveRecord().value_or(""));
         ASSERT_TRUE(reply.has_value());
         EXPECT_NE(reply->xid, xid);
       }},
      {"a malformed reply", {Call::kDeviceRead, 1, Kind::kMalformedReply, 0},
       [&](RawRpcClient& c) {
         c.SendCall(kCoreProgram, kCoreVersion, kProcDeviceRead, readArgs.Bytes());
         const auto reply = ParseReply(c.ReceiveRecord().value_or(""));
         ASSERT_TRUE(reply.has_value());
         XdrReader results(reply->results);
         // The results are parsed as error, reason and data. The reader is no longer Ok, so the
         // reply ended before its fields did.
         results.GetInt();
         results.GetInt();
         results.GetOpaque();
         EXPECT_FALSE(results.Ok());
       }},
      {"a reply too long", {Call::kDeviceRead, 1, Kind::kTooLongReply, 0},
       [&](RawRpcClient& c) {
         c.SendCall(kCoreProgram, kCoreVersion, kProcDeviceRead, readArgs.Bytes());
         // The record mark alone is checked: the last-fragment bit with a length of 16 << 20
         // bytes.
         EXPECT_EQ(c.ReceiveMark(), std::optional<std::uint32_t>(kLastFragment | (16u << 20)));
       }},
      {"more bytes than asked", {Call::kDeviceRead, 1, Kind::kMoreBytesThanAsked, 0},
       [&](RawRpcClient& c) { EXPECT_EQ(c.Read(1, 7).data.size(), 12u); }},
      {"no reply", {Call::kDeviceRead, 1, Kind::kNoReply, 0},
       [&](RawRpcClient& c) {
         // The first call gets no reply. The next reply received belongs to the second call, so a
         // client must not take it for the lost one.
         const std::uint32_t lost = c.SendCall(kCoreProgram, kCoreVersion, kProcDeviceRead, readArgs.Bytes());
         const std::uint32_t next = c.SendCall(kCoreProgram, kCoreVersion, kProcDeviceRead, readArgs.Bytes());
         const auto reply = ParseReply(c.ReceiveRecord().value_or(""));
         ASSERT_TRUE(reply.has_value());
         EXPECT_EQ(reply->xid, next);
         EXPECT_NE(reply->xid, lost);
       }},
      {"a reply in two writes", {Call::kDeviceRead, 0, Kind::kSplitReply, 0},
       [&](RawRpcClient& c) {
         // A reply split over two writes still reads as one whole 7-byte result.
         const auto read = c.Read(1, 7);
         EXPECT_EQ(read.error, kNoError);
         EXPECT_EQ(read.data.size(), 7u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options options;
    options.faults = {c.fault};
    Start(options);
    auto core = Core();
    ASSERT_EQ(core->CreateLink("gpib0,14").lid, 1);
    c.check(*core);
    gateway_->Stop();
  }
}

TEST_F(Vxi11Emulator, ADroppedConnectionTakesItsLinksAndLocks) {
  Options options;
  // Drops the connection on the third device_read.
  options.faults = {{Call::kDeviceRead, 3, Fault::Kind::kDropConnection, 0}};
  Start(options);
  auto core = Core();
  const auto link = core->CreateLink("gpib0,14", true, 0);
  ASSERT_EQ(link.error, kNoError);
  EXPECT_EQ(core->Read(link.lid, 7).error, kNoError);
  EXPECT_EQ(core->Read(link.lid, 7).error, kNoError);
  // The third read has no reply, which the raw client reports as −1.
  EXPECT_EQ(core->Read(link.lid, 7).error, -1);
  // The gateway frees links only as it notices the close, so the test waits for the count instead
  // of checking it at once.
  ASSERT_TRUE(WaitFor([&] { return gateway_->counters().linksOpen == 0; }));
  EXPECT_EQ(gateway_->counters().locksHeld, 0);
  auto again = Core();
  // The freed lock can be taken at once by a new connection with a lock timeout of 0.
  EXPECT_EQ(again->CreateLink("gpib0,14", true, 0).error, kNoError);
}

TEST_F(Vxi11Emulator, TheLogNamesEachCall) {
  Start();
  auto core = Core();
  const auto link = core->CreateLink("gpib0,14", true, 0);
  core->Read(link.lid, 7);
  core->LinkOnly(kProcDestroyLink, link.lid);
  const std::vector<std::string> log = gateway_->Log();
  // Four lines in call order: Core()'s portmapper lookup, then create_link, device_read and
  // destroy_link, each with its arguments and outcome.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "PMAPPROC_GETPORT 395183 1 6 -> " + std::to_string(gateway_->CorePort()));
  EXPECT_EQ(log[1], "create_link gpib0,14 lock=1 -> error 0 lid 1");
  EXPECT_EQ(log[2], "device_read lid 1 7 -> error 0 reason 5 7 bytes");
  EXPECT_EQ(log[3], "destroy_link lid 1 -> error 0");
}

}  // namespace

// When the namespace cannot be entered, the run goes on and each test skips with the recorded
// reason instead.
int main(int argc, char** argv) {
  // First, before any thread: the namespace is the calling thread's.
  g_privateNetwork = testing_support::EnterPrivateNetwork(g_privateNetworkWhy);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
