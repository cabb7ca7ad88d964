// GPIB-32.dll for a Prologix-compatible GPIB controller (Prologix GPIB-USB or
// GPIB-ETHERNET, AR488): the eleven names a card maker's NI-compatible
// driver exports, __stdcall with undecorated names (gpib32.def), speaking
// the Prologix protocol to COMn or HOST:PORT. Each call's status is left in
// user_ibsta, user_iberr and user_ibcnt before it returns. A twelfth name,
// gpib_failure_advice, gives the program the line that said why the
// controller could not be used, for an operator who sees no console.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include "drivers/prologix-dll/port_setting.h"
#include "drivers/prologix/driver.h"
#include "gpib/gpib_entry_types.h"
#include "gpib/gpib_status.h"

extern "C" {
std::int32_t user_ibsta = 0;
std::int32_t user_iberr = 0;
std::int32_t user_ibcnt = 0;
}

namespace {

// The last line told in this transfer; handed out by gpib_failure_advice,
// so kept until the next open.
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
        prologix_dll::SettingsFilePath());
  }
  return prologix::OpenLink(*endpoint);
}

// Calls and the copy of their status happen under one lock, so a copy never
// mixes two calls.
std::mutex driverMutex;
prologix::Driver& TheDriver() {
  static prologix::Driver driver(OpenNamedPort, Tell);
  return driver;
}

template <typename Call>
std::int32_t Forward(Call call) {
  std::lock_guard<std::mutex> lock(driverMutex);
  prologix::Driver& driver = TheDriver();
  const std::int32_t result = call(driver);
  user_ibsta = driver.LastStatus().ibsta;
  user_iberr = driver.LastStatus().iberr;
  user_ibcnt = driver.LastStatus().ibcnt;
  return result;
}

}  // namespace

extern "C" {

// A transfer starts with an open: what a link did in an earlier one
// explains nothing of this one.
std::int32_t GPIB_CALL ibdev(std::int32_t board, std::int32_t pad, std::int32_t sad, std::int32_t tmo, std::int32_t eot,
                             std::int32_t eos) {
  return Forward([&](prologix::Driver& d) {
    linkFailure.reset();
    return d.ibdev(board, pad, sad, tmo, eot, eos);
  });
}

std::int32_t GPIB_CALL ibclr(std::int32_t ud) {
  return Forward([&](prologix::Driver& d) { return d.ibclr(ud); });
}

std::int32_t GPIB_CALL ibonl(std::int32_t ud, std::int32_t v) {
  return Forward([&](prologix::Driver& d) { return d.ibonl(ud, v); });
}

std::int32_t GPIB_CALL ibrd(std::int32_t ud, void* buf, std::int32_t cnt) {
  return Forward([&](prologix::Driver& d) { return d.ibrd(ud, buf, cnt); });
}

std::int32_t GPIB_CALL ibwrt(std::int32_t ud, const void* buf, std::int32_t cnt) {
  return Forward([&](prologix::Driver& d) { return d.ibwrt(ud, buf, cnt); });
}

std::int32_t GPIB_CALL ibrsp(std::int32_t ud, char* spr) {
  return Forward([&](prologix::Driver& d) { return d.ibrsp(ud, spr); });
}

std::int32_t GPIB_CALL ibtrg(std::int32_t ud) {
  return Forward([&](prologix::Driver& d) { return d.ibtrg(ud); });
}

std::int32_t GPIB_CALL ibwait(std::int32_t ud, std::int32_t mask) {
  return Forward([&](prologix::Driver& d) { return d.ibwait(ud, mask); });
}

// A controller that could not be used fails the call as a driver failure
// (EDVR), and its line says why; anything else, such as an instrument that
// does not answer, the program's own advice covers.
const char* GPIB_CALL gpib_failure_advice() {
  std::lock_guard<std::mutex> lock(driverMutex);
  const prologix::Status& last = TheDriver().LastStatus();
  if ((last.ibsta & gpib::kIbstaErr) == 0 || last.iberr != gpib::kEdvr || !linkFailure) return nullptr;
  return linkFailure->c_str();
}

}  // extern "C"

#include "gpib/driver_export_checks.h"

static_assert(std::is_same_v<decltype(&gpib_failure_advice), gpib::FailureAdviceEntry>);
