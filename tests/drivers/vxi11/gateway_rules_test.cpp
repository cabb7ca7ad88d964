// How the operator names a gateway, and the status a card would give for
// each of a gateway's error codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/vxi11/driver.h"
#include "drivers/vxi11/gateway_name.h"
#include "drivers/vxi11/gateway_setting.h"
#include "drivers/prologix/settings_file.h"
#include "gpib/gpib_status.h"
#include "tests/drivers/gpib-adapter/adapter_harness.h"

namespace {

// Each case is one accepted spelling: a plain host, host/interface, blanks and a newline trimmed,
// bare and bracketed IPv6, and the VISA INTFC form in any case and with any board number; with no
// interface given the name falls back to gpib0.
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
  // ASSERT_TRUE ends the test at the first refused case, naming its text and the parser's problem,
  // so the field checks never run on an empty result.
  for (const Case& c : cases) {
    std::string problem;
    const auto name = vxi11::ParseGatewayName(c.text, problem);
    ASSERT_TRUE(name) << c.text << ": " << problem;
    EXPECT_EQ(name->host, c.host) << c.text;
    EXPECT_EQ(name->interfaceName, c.interfaceName) << c.text;
  }
}

// Every refusal must come with a problem text: empty or blank input, nothing on one side of '/',
// an instrument address such as ',14', a VISA INSTR name, VISA with no host, and a host with a
// blank.
TEST(GatewayName, RefusesWhatNamesNoGatewayWithAReason) {
  for (const char* text : {"", "   ", "gw/", "/gpib0", "gw/gpib0,14", "TCPIP::gw::gpib0,14::INSTR",
                           "TCPIP::gw::INSTR", "TCPIP::::gpib0::INTFC", "my gateway/gpib0"}) {
    std::string problem;
    EXPECT_FALSE(vxi11::ParseGatewayName(text, problem)) << text;
    EXPECT_FALSE(problem.empty()) << text;
  }
}

// gpib0 is left out of the shown name; any other interface is kept after a slash.
TEST(GatewayName, IsShownWithItsInterfaceOnlyWhenNotTheDefault) {
  EXPECT_EQ(vxi11::ShownName({"gw", "gpib0"}), "gw");
  EXPECT_EQ(vxi11::ShownName({"gw", "hpib"}), "gw/hpib");
}

// The name comes from the variable, else from the first file in the list that names one; portOnly
// names none, so the machine's file is reached after it. The wait is looked up on its own: in the
// "the variable" case the name is the variable's gw, yet the wait is the user file's 30 s.
TEST(GatewaySetting, TheVariableWinsOverTheFilesAndTheFirstFileOverTheNext) {
  const prologix::Settings user = prologix::ParseSettings("vxi11 = user-gw/hpib\nvxi11_lock_wait = 30\n", "user.conf");
  const prologix::Settings machine = prologix::ParseSettings("vxi11 = machine-gw\nvxi11_lock_wait = 5\n", "etc.conf");
  const prologix::Settings portOnly = prologix::ParseSettings("port = /dev/ttyUSB0\n", "port.conf");
  // Guards the setup, so a failing case below is not caused by a bad user file.
  EXPECT_TRUE(user.problems.empty());
  struct Case {
    const char* what;
    std::string variable;
    std::string lockWait;
    std::vector<prologix::Settings> files;
    bool named;
    const char* host;  // nullptr: named but refused
    const char* interfaceName;
    std::chrono::milliseconds wait;
  };
  const std::vector<Case> cases = {
      {"nothing named", "", "", {portOnly}, false, nullptr, "", vxi11::kDefaultLockWait},
      {"the variable", "gw", "", {user}, true, "gw", "gpib0", std::chrono::seconds(30)},
      {"the user's file", "", "", {user, machine}, true, "user-gw", "hpib", std::chrono::seconds(30)},
      {"the machine's file", "", "", {portOnly, machine}, true, "machine-gw", "gpib0", std::chrono::seconds(5)},
      {"the wait's variable", "", "2", {machine}, true, "machine-gw", "gpib0", std::chrono::seconds(2)},
      {"no wait at all", "gw", "0", {}, true, "gw", "gpib0", std::chrono::seconds(0)},
      {"a wait that is no number", "gw", "ten", {}, true, nullptr, "", vxi11::kDefaultLockWait},
      {"a name that names no gateway", "gw/gpib0,14", "", {}, true, nullptr, "", vxi11::kDefaultLockWait},
  };
  for (const Case& c : cases) {
    const vxi11::GatewaySetting setting = vxi11::NamedGateway(c.variable, c.lockWait, c.files);
    EXPECT_EQ(setting.named, c.named) << c.what;
    // Without a gateway, a problem is expected exactly when something was named: naming nothing is
    // no error, while a bad name or a bad wait is.
    if (c.host == nullptr) {
      EXPECT_FALSE(setting.gateway) << c.what;
      EXPECT_EQ(setting.problem.empty(), !c.named) << c.what;
      continue;
    }
    ASSERT_TRUE(setting.gateway) << c.what << ": " << setting.problem;
    EXPECT_EQ(setting.gateway->host, c.host) << c.what;
    EXPECT_EQ(setting.gateway->interfaceName, c.interfaceName) << c.what;
    // The wait compares as a chrono duration, so seconds(30) equals 30000 ms.
    EXPECT_EQ(setting.options.lockWait, c.wait) << c.what;
  }
}

// The line on a gateway named wrongly is the advice after the failed open,
// in the variable or in a settings file: the windows show it in French.
TEST(GatewaySetting, SaysWhatIsWrongWithItInLinesTheWindowsKnow) {
  struct Case {
    const char* what;
    std::string variable;
    std::string lockWait;
    std::string file;  // a settings file's text
  };
  const std::vector<Case> cases = {
      {"blanks in the variable", "   ", "", ""},
      {"no interface after '/'", "gw/", "", ""},
      {"no host before '/'", "/gpib0", "", ""},
      {"an instrument's address instead of the interface", "gw/gpib0,14", "", ""},
      {"VISA's name of an instrument", "TCPIP::gw::gpib0,14::INSTR", "", ""},
      {"VISA's name without a host", "TCPIP::::gpib0::INTFC", "", ""},
      {"a host name with a blank", "my gateway/gpib0", "", ""},
      {"a wait that is no number", "gw", "ten", ""},
      {"no interface after '/', in a file", "", "", "vxi11 = gw/\n"},
      {"VISA's name of an instrument, in a file", "", "", "vxi11 = TCPIP::gw::INSTR\n"},
      {"a host name with a blank, in a file", "", "", "vxi11 = my gateway/gpib0\n"},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE labels every failure in this iteration with the case, including failures raised
    // inside ExpectTheWindowsKnow.
    SCOPED_TRACE(c.what);
    std::vector<prologix::Settings> files;
    // Only the cases with file text get a settings file; the rest pass an empty list, so the
    // variable alone is judged.
    if (!c.file.empty()) files.push_back(prologix::ParseSettings(c.file, "prologix.conf"));
    const vxi11::GatewaySetting setting = vxi11::NamedGateway(c.variable, c.lockWait, files);
    EXPECT_TRUE(setting.named);
    EXPECT_FALSE(setting.gateway);
    ASSERT_FALSE(setting.problem.empty());
    adapter_testing::ExpectTheWindowsKnow(setting.problem);
  }
}

// Both lines are bad, a wait that is no number and an empty gateway name; each leaves its setting
// unset and adds one problem, two in all.
TEST(GatewaySetting, TheSettingsFileRefusesAWaitThatIsNoNumber) {
  const prologix::Settings settings = prologix::ParseSettings("vxi11_lock_wait = soon\nvxi11 =\n", "f.conf");
  EXPECT_FALSE(settings.vxi11LockWaitSeconds);
  EXPECT_FALSE(settings.vxi11Gateway);
  EXPECT_EQ(settings.problems.size(), 2u);
}

// The same error can map differently by call: kIoError gives kEnol on device_write but kEabo on
// device_read. Timeouts add TMO and CMPL, an abort keeps CMPL, and an unknown code such as 99
// falls to kEdvr.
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
    // The count 3 passed in must come back unchanged for every case, success and error alike.
    EXPECT_EQ(status.ibcnt, 3) << "the bytes moved before the error are counted";
  }
}

}  // namespace
