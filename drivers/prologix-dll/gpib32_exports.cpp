// GPIB-32.dll for the adapters this program brings its own driver for: a
// Prologix-compatible GPIB controller (Prologix GPIB-USB or GPIB-ETHERNET,
// AR488) on COMn or HOST:PORT, or a VXI-11 LAN/GPIB gateway (E5810A/B,
// ICS 8065, E2050A) when one is named. The eleven names a card maker's
// NI-compatible driver exports, __stdcall with undecorated names
// (gpib32.def), and gpib_failure_advice for the plain-words line on why a
// controller or a gateway could not be used.
// Each call's status is left in user_ibsta, user_iberr and user_ibcnt
// before it returns.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include "drivers/prologix-dll/port_setting.h"
#include "drivers/prologix/driver.h"
#include "drivers/vxi11/driver.h"
#include "drivers/vxi11/gateway_setting.h"
#include "gpib/gpib_entry_types.h"
#include "gpib/gpib_status.h"

extern "C" {
std::int32_t user_ibsta = 0;
std::int32_t user_iberr = 0;
std::int32_t user_ibcnt = 0;
}

namespace {

// The last line a Prologix controller's driver told in this transfer;
// handed out by gpib_failure_advice, so kept until the next open.
std::optional<std::string> linkFailure;

void Tell(const std::string& line) {
  linkFailure = line;
  std::fprintf(stderr, "GPIB-32.dll: %s\n", line.c_str());
  std::fflush(stderr);
}

// No port named: the open fails as a driver failure (EDVR).
std::unique_ptr<prologix::Link> OpenNamedPort() {
  const auto endpoint = prologix_dll::NamedPort();
  if (!endpoint) {
    throw prologix::LinkError(
        "no GPIB adapter port is named: set GPIB_PROLOGIX to it (COM3, or HOST:1234 for a GPIB-ETHERNET), or write "
        "port = COM3 into " +
        prologix_dll::SettingsFilePath() + " (or vxi11 = HOST for a LAN/GPIB gateway)");
  }
  return prologix::OpenLink(*endpoint);
}

// A gateway named by a text that names none: every open fails with EDVR,
// and the advice says what to write.
class Misnamed {
 public:
  explicit Misnamed(std::string problem) : problem_(std::move(problem)) {}
  std::int32_t ibdev(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
    status_ = {gpib::kIbstaErr, gpib::kEdvr, 0};
    return -1;
  }
  template <typename... Any>
  std::int32_t Other(Any...) {
    status_ = {gpib::kIbstaErr, gpib::kEdvr, 0};
    return status_.ibsta;
  }
  std::int32_t ibclr(std::int32_t ud) { return Other(ud); }
  std::int32_t ibonl(std::int32_t ud, std::int32_t v) { return Other(ud, v); }
  std::int32_t ibrd(std::int32_t ud, void*, std::int32_t n) { return Other(ud, n); }
  std::int32_t ibwrt(std::int32_t ud, const void*, std::int32_t n) { return Other(ud, n); }
  std::int32_t ibrsp(std::int32_t ud, char*) { return Other(ud); }
  std::int32_t ibtrg(std::int32_t ud) { return Other(ud); }
  std::int32_t ibwait(std::int32_t ud, std::int32_t m) { return Other(ud, m); }
  const gpib::CallStatus& LastStatus() const { return status_; }
  std::optional<std::string> LastProblemLine() const { return problem_; }

 private:
  std::string problem_;
  gpib::CallStatus status_;
};

// The driver in use, chosen once, by the first call: the gateway when one
// is named (GPIB_VXI11, or vxi11 = in prologix.conf), else the Prologix
// controller.
struct Chosen {
  std::unique_ptr<vxi11::Driver> gateway;
  std::unique_ptr<Misnamed> misnamed;
  std::unique_ptr<prologix::Driver> prologix;
};

Chosen Choose() {
  Chosen chosen;
  const vxi11::GatewaySetting setting =
      vxi11::NamedGateway(prologix_dll::Variable(vxi11::kGatewayVariable),
                          prologix_dll::Variable(vxi11::kLockWaitVariable), {prologix_dll::Settings()});
  if (setting.gateway) {
    chosen.gateway = std::make_unique<vxi11::Driver>(*setting.gateway, setting.options);
  } else if (setting.named) {
    Tell(setting.problem);
    chosen.misnamed = std::make_unique<Misnamed>(setting.problem);
  } else {
    chosen.prologix = std::make_unique<prologix::Driver>(OpenNamedPort, Tell);
  }
  return chosen;
}

// Calls and the copy of their status happen under one lock, so a copy never
// mixes two calls.
std::mutex driverMutex;
Chosen& TheDriver() {
  static Chosen chosen = Choose();
  return chosen;
}

// The text handed out by gpib_failure_advice, kept until its next call.
std::string adviceText;

template <typename Driver, typename Call>
std::int32_t On(Driver& driver, Call& call) {
  const std::int32_t result = call(driver);
  user_ibsta = driver.LastStatus().ibsta;
  user_iberr = driver.LastStatus().iberr;
  user_ibcnt = driver.LastStatus().ibcnt;
  return result;
}

template <typename Call>
std::int32_t Forward(Call call) {
  std::lock_guard<std::mutex> lock(driverMutex);
  Chosen& chosen = TheDriver();
  if (chosen.gateway) return On(*chosen.gateway, call);
  if (chosen.misnamed) return On(*chosen.misnamed, call);
  return On(*chosen.prologix, call);
}

}  // namespace

extern "C" {

// A transfer starts with an open: what a link did in an earlier one
// explains nothing of this one.
std::int32_t GPIB_CALL ibdev(std::int32_t board, std::int32_t pad, std::int32_t sad, std::int32_t tmo, std::int32_t eot,
                             std::int32_t eos) {
  return Forward([&](auto& d) {
    linkFailure.reset();
    return d.ibdev(board, pad, sad, tmo, eot, eos);
  });
}

std::int32_t GPIB_CALL ibclr(std::int32_t ud) {
  return Forward([&](auto& d) { return d.ibclr(ud); });
}

std::int32_t GPIB_CALL ibonl(std::int32_t ud, std::int32_t v) {
  return Forward([&](auto& d) { return d.ibonl(ud, v); });
}

std::int32_t GPIB_CALL ibrd(std::int32_t ud, void* buf, std::int32_t cnt) {
  return Forward([&](auto& d) { return d.ibrd(ud, buf, cnt); });
}

std::int32_t GPIB_CALL ibwrt(std::int32_t ud, const void* buf, std::int32_t cnt) {
  return Forward([&](auto& d) { return d.ibwrt(ud, buf, cnt); });
}

std::int32_t GPIB_CALL ibrsp(std::int32_t ud, char* spr) {
  return Forward([&](auto& d) { return d.ibrsp(ud, spr); });
}

std::int32_t GPIB_CALL ibtrg(std::int32_t ud) {
  return Forward([&](auto& d) { return d.ibtrg(ud); });
}

std::int32_t GPIB_CALL ibwait(std::int32_t ud, std::int32_t mask) {
  return Forward([&](auto& d) { return d.ibwait(ud, mask); });
}

// The line on why the last call failed, or nullptr. A gateway names its
// own problem; a Prologix controller that could not be used fails the call
// as a driver failure (EDVR) and its told line says why, while anything
// else, such as an instrument that does not answer, the program's own
// advice covers.
const char* GPIB_CALL gpib_failure_advice() {
  std::lock_guard<std::mutex> lock(driverMutex);
  Chosen& chosen = TheDriver();
  if ((user_ibsta & gpib::kIbstaErr) == 0) return nullptr;
  std::optional<std::string> line;
  if (chosen.gateway) line = chosen.gateway->LastProblemLine();
  if (chosen.misnamed) line = chosen.misnamed->LastProblemLine();
  if (chosen.prologix && user_iberr == gpib::kEdvr) line = linkFailure;
  if (!line) return nullptr;
  adviceText = std::move(*line);
  return adviceText.c_str();
}

}  // extern "C"

#include "gpib/driver_export_checks.h"

static_assert(std::is_same_v<decltype(&gpib_failure_advice), gpib::FailureAdviceEntry>);
