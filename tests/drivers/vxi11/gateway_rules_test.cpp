// How the operator names a gateway, and the status a card would give for
// each of a gateway's error codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/vxi11/driver.h"
#include "drivers/vxi11/gateway_name.h"
#include "gpib/gpib_status.h"

namespace {

TEST(GatewayName, ReadsEveryFormOperatorsWrite) {
  struct Case {
    const char* text;
    const char* host;
    const char* interfaceName;
  };
  const std::vector<Case> cases = {
      {"192.168.1.50", "192.168.1.50", "gpib0"},
      {"192.168.1.50/hpib", "192.168.1.50", "hpib"},
      {"  e5810.lab.example/gpib0 \n", "e5810.lab.example", "gpib0"},
      {"::1", "::1", "gpib0"},
      {"fe80::1/gpib1", "fe80::1", "gpib1"},
      {"[::1]/hpib", "::1", "hpib"},
      {"TCPIP::192.168.1.50::gpib0::INTFC", "192.168.1.50", "gpib0"},
      {"TCPIP0::gw::hpib::INTFC", "gw", "hpib"},
      {"tcpip1::gw::gpib0::intfc", "gw", "gpib0"},
      {"TCPIP::[fe80::2]::gpib0::INTFC", "fe80::2", "gpib0"},
  };
  for (const Case& c : cases) {
    std::string problem;
    const auto name = vxi11::ParseGatewayName(c.text, problem);
    ASSERT_TRUE(name) << c.text << ": " << problem;
    EXPECT_EQ(name->host, c.host) << c.text;
    EXPECT_EQ(name->interfaceName, c.interfaceName) << c.text;
  }
}

TEST(GatewayName, RefusesWhatNamesNoGatewayWithAReason) {
  for (const char* text : {"", "   ", "gw/", "/gpib0", "gw/gpib0,14", "TCPIP::gw::gpib0,14::INSTR",
                           "TCPIP::gw::INSTR", "TCPIP::::gpib0::INTFC", "my gateway/gpib0"}) {
    std::string problem;
    EXPECT_FALSE(vxi11::ParseGatewayName(text, problem)) << text;
    EXPECT_FALSE(problem.empty()) << text;
  }
}

TEST(GatewayName, IsShownWithItsInterfaceOnlyWhenNotTheDefault) {
  EXPECT_EQ(vxi11::ShownName({"gw", "gpib0"}), "gw");
  EXPECT_EQ(vxi11::ShownName({"gw", "hpib"}), "gw/hpib");
}

TEST(CardStatus, IsWhatACardGivesForEachGatewayError) {
  using namespace gpib;
  struct Case {
    std::int32_t error;
    const char* call;
    std::int32_t ibsta;
    std::int32_t iberr;
  };
  const std::vector<Case> cases = {
      {vxi11::kNoError, "device_read", kIbstaCmpl, 0},
      {vxi11::kIoTimeout, "device_read", kIbstaErr | kIbstaTmo | kIbstaCmpl, kEabo},
      {vxi11::kIoTimeout, "device_write", kIbstaErr | kIbstaTmo | kIbstaCmpl, kEabo},
      {vxi11::kAborted, "device_read", kIbstaErr | kIbstaCmpl, kEabo},
      {vxi11::kIoError, "device_write", kIbstaErr, kEnol},
      {vxi11::kIoError, "device_read", kIbstaErr, kEabo},
      {vxi11::kDeviceNotAccessible, "create_link", kIbstaErr, kEnol},
      {vxi11::kInvalidAddress, "create_link", kIbstaErr, kEnol},
      {vxi11::kParameterError, "device_write", kIbstaErr, kEarg},
      {vxi11::kSyntaxError, "create_link", kIbstaErr, kEarg},
      {vxi11::kOperationNotSupported, "device_trigger", kIbstaErr, kEcap},
      {vxi11::kInvalidLink, "device_read", kIbstaErr, kEdvr},
      {vxi11::kLockedByAnother, "device_lock", kIbstaErr, kEdvr},
      {vxi11::kOutOfResources, "create_link", kIbstaErr, kEdvr},
      {vxi11::kChannelNotEstablished, "device_read", kIbstaErr, kEdvr},
      {99, "device_read", kIbstaErr, kEdvr},
  };
  for (const Case& c : cases) {
    const gpib::CallStatus status = vxi11::CardStatusOf(c.error, c.call, 3);
    EXPECT_EQ(status.ibsta, c.ibsta) << c.error << " on " << c.call;
    EXPECT_EQ(status.iberr, c.iberr) << c.error << " on " << c.call;
    EXPECT_EQ(status.ibcnt, 3) << "the bytes moved before the error are counted";
  }
}

}  // namespace
