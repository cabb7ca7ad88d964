// The VXI-11 client's cost over loopback, against the emulated gateway in a
// network namespace of the benchmark's own.
//
// BM_Vxi11Read: one ibrd of a 7-byte sample record, one RPC round trip to a
// gateway that answers at once. Counters: client_us, the client's own CPU
// time a call (its thread's, the gateway's threads apart); wall_us, the
// whole round trip; slowest_us, the slowest call seen, where a record sent
// in two writes would show Nagle's algorithm meeting a delayed
// acknowledgement (40 ms).
// BM_Vxi11Transfer/LATENCY_US: the program's whole conversation (4096
// sample records, N0, the 27 header bytes) through a gateway that takes
// LATENCY_US before each reply, as a real one takes its time on the bus.
// Counters: calls a transfer; gateway_ms, the gateway's own time for as
// many round trips, measured with a bare client beside each transfer (one
// blocking socket, each call's record made once, the reply read and
// dropped: the least a client can cost); wall_over_gateway, the transfer's
// time over the gateway's own; slowest_us as above.
// BM_Vxi11Read_SplitReplies: as BM_Vxi11Read, the gateway sending every
// reply in two writes, each flushed alone.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "drivers/vxi11/driver.h"
#include "drivers/vxi11/messages.h"
#include "drivers/vxi11/rpc_message.h"
#include "tests/drivers/vxi11/emulator/gateway.h"
#include "tests/support/private_network.h"

namespace {

using Clock = std::chrono::steady_clock;

bool g_privateNetwork = false;
std::string g_why;

constexpr std::int32_t kOneSecond = 11;
constexpr std::int32_t kTenSeconds = 13;
constexpr int kRecords = 4096;
constexpr int kHeaderBytes = 27;

double ThreadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

bool Started(benchmark::State& state, vxi11_emulator::Gateway& gateway) {
  if (!g_privateNetwork) {
    state.SkipWithError(("no network of its own: " + g_why).c_str());
    return false;
  }
  std::string why;
  if (!gateway.Start(why)) {
    state.SkipWithError(why.c_str());
    return false;
  }
  return true;
}

void ReadRoundTrips(benchmark::State& state, vxi11_emulator::Options options) {
  vxi11_emulator::Gateway gateway(std::move(options));
  if (!Started(state, gateway)) return;
  vxi11::Driver driver({"127.0.0.1", "gpib0"});
  const std::int32_t data = driver.ibdev(0, 14, 0, kOneSecond, 1, 0);
  if (data <= 0) {
    state.SkipWithError(driver.LastProblemLine().value_or("ibdev failed").c_str());
    return;
  }
  char record[7];
  double slowest = 0;
  std::int64_t calls = 0;
  const double cpuBefore = ThreadCpuNs();
  const auto wallBefore = Clock::now();
  for (auto _ : state) {
    const auto start = Clock::now();
    if ((driver.ibrd(data, record, 7) & 0x8000) != 0) {
      state.SkipWithError("ibrd failed");
      break;
    }
    slowest = std::max(slowest, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    ++calls;
  }
  const double cpu = ThreadCpuNs() - cpuBefore;
  const double wall = std::chrono::duration<double, std::nano>(Clock::now() - wallBefore).count();
  driver.ibonl(data, 0);
  if (calls == 0) return;
  state.counters["client_us"] = cpu / 1e3 / static_cast<double>(calls);
  state.counters["wall_us"] = wall / 1e3 / static_cast<double>(calls);
  state.counters["slowest_us"] = slowest;
}

void BM_Vxi11Read(benchmark::State& state) { ReadRoundTrips(state, {}); }

void BM_Vxi11Read_SplitReplies(benchmark::State& state) {
  vxi11_emulator::Options options;
  options.faults = {{vxi11_emulator::Call::kDeviceRead, 0, vxi11_emulator::Fault::Kind::kSplitReply, 0}};
  ReadRoundTrips(state, std::move(options));
}

// The gateway's own time for `calls` round trips of a 7-byte device_read:
// a client that does nothing but send the same record and read the reply.
double BareRoundTripsNs(std::uint16_t corePort, std::int64_t calls) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(corePort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return 0;
  }
  char reply[4096];
  const auto call = [&](vxi11::Procedure procedure, const std::string& arguments) {
    const std::string record =
        vxi11::CallRecord(1, vxi11::kCoreProgram, vxi11::kVxiVersion, static_cast<std::uint32_t>(procedure), arguments);
    if (send(fd, record.data(), record.size(), 0) != static_cast<ssize_t>(record.size())) return std::string();
    std::string got;
    while (got.size() < 4 || got.size() < 4 + (static_cast<std::size_t>(static_cast<unsigned char>(got[2])) << 8 |
                                               static_cast<unsigned char>(got[3]))) {
      const ssize_t n = recv(fd, reply, sizeof reply, 0);
      if (n <= 0) return std::string();
      got.append(reply, static_cast<std::size_t>(n));
    }
    return got.substr(4);
  };
  const std::string link = call(vxi11::Procedure::kCreateLink, vxi11::CreateLinkArguments(0, false, 0, "gpib0,14"));
  const auto created = vxi11::DecodeCreateLink(vxi11::ParseReply(link, 1).results);
  double ns = 0;
  if (created) {
    const std::string read = vxi11::ReadArguments(created->link, 7, 1000, 0, 0, '\0');
    const auto start = Clock::now();
    for (std::int64_t k = 0; k < calls; ++k) call(vxi11::Procedure::kDeviceRead, read);
    ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    call(vxi11::Procedure::kDestroyLink, vxi11::LinkArgument(created->link));
  }
  close(fd);
  return ns;
}

// Times every call of the conversation, keeping the slowest.
template <typename Call>
std::int32_t Timed(double& slowest, Call call) {
  const auto start = Clock::now();
  const std::int32_t status = call();
  slowest = std::max(slowest, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  return status;
}

void BM_Vxi11Transfer(benchmark::State& state) {
  const auto latency = std::chrono::microseconds(state.range(0));
  vxi11_emulator::Options options;
  options.latency = latency;
  vxi11_emulator::Gateway gateway(std::move(options));
  if (!Started(state, gateway)) return;
  vxi11::Driver driver({"127.0.0.1", "gpib0"});
  double slowest = 0;
  std::int64_t calls = 0;
  double wall = 0;
  double bare = 0;
  for (auto _ : state) {
    const std::int64_t callsBefore = gateway.counters().calls;
    const auto start = Clock::now();
    const std::int32_t data = Timed(slowest, [&] { return driver.ibdev(0, 14, 0, kOneSecond, 1, 0); });
    Timed(slowest, [&] { return driver.ibclr(data); });
    char record[7];
    for (int k = 0; k < kRecords; ++k) Timed(slowest, [&] { return driver.ibrd(data, record, 7); });
    const std::int32_t command = Timed(slowest, [&] { return driver.ibdev(0, 15, 0, kTenSeconds, 1, 0); });
    Timed(slowest, [&] { return driver.ibclr(command); });
    Timed(slowest, [&] { return driver.ibwrt(command, "N0", 2); });
    for (int k = 0; k < kHeaderBytes; ++k) Timed(slowest, [&] { return driver.ibrd(data, record, 1); });
    Timed(slowest, [&] { return driver.ibclr(data); });
    Timed(slowest, [&] { return driver.ibclr(command); });
    Timed(slowest, [&] { return driver.ibonl(data, 0); });
    Timed(slowest, [&] { return driver.ibonl(command, 0); });
    wall += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    const std::int64_t transferCalls = gateway.counters().calls - callsBefore;
    calls += transferCalls;
    state.PauseTiming();
    bare += BareRoundTripsNs(gateway.CorePort(), transferCalls);
    state.ResumeTiming();
  }
  const double transfers = static_cast<double>(state.iterations());
  state.counters["calls"] = static_cast<double>(calls) / transfers;
  state.counters["gateway_ms"] = bare / 1e6 / transfers;
  if (bare > 0) state.counters["wall_over_gateway"] = wall / bare;
  state.counters["slowest_us"] = slowest;
}

}  // namespace

BENCHMARK(BM_Vxi11Read)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Vxi11Read_SplitReplies)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Vxi11Transfer)->Arg(0)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv) {
  // First, before any thread: the namespace is the calling thread's.
  g_privateNetwork = testing_support::EnterPrivateNetwork(g_why);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
