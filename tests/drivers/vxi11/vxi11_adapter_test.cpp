// The Linux adapter libgpib-32.so with a gateway named: GPIB_VXI11 sends it
// to the gateway before any card driver, a name that names no gateway is
// refused in plain words, and the advice export names the gateway.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gpib/gpib_entry_types.h"
#include "gpib/gpib_status.h"
#include "tests/drivers/vxi11/emulator/gateway.h"
#include "tests/support/private_network.h"

#ifndef VXI11_ADAPTER_PATH
#error "VXI11_ADAPTER_PATH names the adapter under test"
#endif

namespace {

bool g_privateNetwork = false;
std::string g_privateNetworkWhy;

struct Adapter {
  void* handle = nullptr;
  gpib::IbdevEntry ibdev = nullptr;
  gpib::IbrdEntry ibrd = nullptr;
  gpib::IbwrtEntry ibwrt = nullptr;
  gpib::IbclrEntry ibclr = nullptr;
  gpib::IbonlEntry ibonl = nullptr;
  gpib::FailureAdviceEntry advice = nullptr;
  std::int32_t* ibsta = nullptr;
  std::int32_t* iberr = nullptr;

  bool Load(std::string& why) {
    handle = dlopen(VXI11_ADAPTER_PATH, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      why = dlerror();
      return false;
    }
    ibdev = reinterpret_cast<gpib::IbdevEntry>(dlsym(handle, "ibdev"));
    ibrd = reinterpret_cast<gpib::IbrdEntry>(dlsym(handle, "ibrd"));
    ibwrt = reinterpret_cast<gpib::IbwrtEntry>(dlsym(handle, "ibwrt"));
    ibclr = reinterpret_cast<gpib::IbclrEntry>(dlsym(handle, "ibclr"));
    ibonl = reinterpret_cast<gpib::IbonlEntry>(dlsym(handle, "ibonl"));
    advice = reinterpret_cast<gpib::FailureAdviceEntry>(dlsym(handle, "gpib_failure_advice"));
    ibsta = static_cast<std::int32_t*>(dlsym(handle, "user_ibsta"));
    iberr = static_cast<std::int32_t*>(dlsym(handle, "user_iberr"));
    return ibdev && ibrd && ibwrt && ibclr && ibonl && advice && ibsta && iberr;
  }
  std::string Advice() const {
    const char* line = advice();
    return line != nullptr ? line : "";
  }
};

// One process, one adapter: its backend is chosen by the first ibdev that
// finds one, so the steps run in order.
TEST(Vxi11Adapter, GoesToTheNamedGatewayAndSaysWhatIsWrongWithIt) {
  if (!g_privateNetwork) GTEST_SKIP() << g_privateNetworkWhy;
  // No settings file of the user's or of the machine's interferes.
  setenv("HOME", "/nonexistent", 1);
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("GPIB_PROLOGIX");
  Adapter adapter;
  std::string why;
  ASSERT_TRUE(adapter.Load(why)) << why;

  // A name that names no gateway: nothing else is tried, and the advice says why.
  setenv("GPIB_VXI11", "gateway/gpib0,14", 1);
  EXPECT_EQ(adapter.ibdev(0, 14, 0, 11, 1, 0), -1);
  EXPECT_EQ(*adapter.ibsta & gpib::kIbstaErr, gpib::kIbstaErr);
  EXPECT_EQ(*adapter.iberr, gpib::kEdvr);
  EXPECT_NE(adapter.Advice().find("GPIB_VXI11 names no LAN/GPIB gateway"), std::string::npos) << adapter.Advice();

  // A gateway whose interface is gpib0, named with hpib: the advice names both.
  setenv("GPIB_VXI11", "TCPIP0::127.0.0.1::hpib::INTFC", 1);
  {
    vxi11_emulator::Gateway gateway({});
    ASSERT_TRUE(gateway.Start(why)) << why;
    EXPECT_EQ(adapter.ibdev(0, 14, 0, 11, 1, 0), -1);
    EXPECT_EQ(*adapter.iberr, gpib::kEneb);
    const std::string line = adapter.Advice();
    EXPECT_NE(line.find("The gateway 127.0.0.1/hpib refuses the interface name 'hpib'"), std::string::npos) << line;
  }

  // The gateway that has it: the recorder answers through the adapter.
  vxi11_emulator::Options options;
  options.interfaceName = "hpib";
  vxi11_emulator::Gateway gateway(options);
  ASSERT_TRUE(gateway.Start(why)) << why;
  const std::int32_t data = adapter.ibdev(0, 14, 0, 11, 1, 0);
  ASSERT_GT(data, 0) << adapter.Advice();
  EXPECT_EQ(adapter.ibclr(data) & gpib::kIbstaErr, 0);
  char record[7];
  EXPECT_EQ(adapter.ibrd(data, record, 7), gpib::kIbstaCmpl | gpib::kIbstaEnd);
  EXPECT_EQ(adapter.advice(), nullptr) << "no advice after a success";
  EXPECT_EQ(adapter.ibonl(data, 0), gpib::kIbstaCmpl);
  EXPECT_EQ(gateway.counters().linksOpen, 0);
  EXPECT_EQ(gateway.counters().linksCreated, 1);
}

}  // namespace

int main(int argc, char** argv) {
  g_privateNetwork = testing_support::EnterPrivateNetwork(g_privateNetworkWhy);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
