// The eleven names the program binds, forwarded to the machine's real GPIB
// driver. Neither linux-gpib nor NI-488.2 exports user_ibsta, user_iberr and
// user_ibcnt, so after every call the adapter copies that call's status
// into them before it returns. A twelfth name, which the program looks up
// after a failure but does not need, tells in plain words why the last call
// failed.
#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include "drivers/gpib-adapter/backend_choice.h"
#include "gpib/gpib_entry_types.h"
#include "gpib/gpib_status.h"

#define GPIB_ADAPTER_EXPORT __attribute__((visibility("default")))

extern "C" {
GPIB_ADAPTER_EXPORT std::int32_t user_ibsta = 0;
GPIB_ADAPTER_EXPORT std::int32_t user_iberr = 0;
GPIB_ADAPTER_EXPORT std::int32_t user_ibcnt = 0;
}

namespace {

using gpib_adapter::Backend;
using gpib_adapter::CallStatus;

// No backend: the driver failed (EDVR), and the count carries the system
// error that says a needed library is missing, as linux-gpib leaves an
// errno there on EDVR.
constexpr CallStatus kNoDriver{gpib::kIbstaErr, gpib::kEdvr, ELIBACC};
// A negative 32-bit count would reach the backend as a huge unsigned one.
constexpr CallStatus kNegativeCount{gpib::kIbstaErr, gpib::kEarg, 0};
// A descriptor no backend returns, such as the -1 of a failed ibdev that the
// program takes offline in its failure report: answered here, as a driver
// answers an unknown one, so that linux-gpib prints no "invalid descriptor"
// lines under the report.
constexpr CallStatus kNoSuchDevice{gpib::kIbstaErr, gpib::kEdvr, 0};

// Who answered the last call, which decides who can explain its failure.
enum class Answer { kByBackend, kByAdapter, kNoBackend };

// Calls and the copy of their status happen under one lock, so a copy never
// mixes two calls.
std::mutex adapterMutex;
std::unique_ptr<Backend> backend;
Answer lastAnswer = Answer::kByAdapter;
CallStatus lastStatus;
// Why no backend could be chosen, from the last try.
std::string noBackendAdvice;
// The text handed out by the advice export, kept until its next call.
std::string adviceText;

std::int32_t Publish(const CallStatus& status, Answer answer) {
  lastAnswer = answer;
  lastStatus = status;
  user_ibsta = status.ibsta;
  user_iberr = status.iberr;
  user_ibcnt = status.ibcnt;
  return status.ibsta;
}

template <typename Call>
std::int32_t Forward(std::int32_t ud, Call call) {
  std::lock_guard<std::mutex> lock(adapterMutex);
  if (!backend) return Publish(kNoDriver, Answer::kNoBackend);
  if (ud < 0) return Publish(kNoSuchDevice, Answer::kByAdapter);
  call(*backend);
  return Publish(backend->LastStatus(), Answer::kByBackend);
}

std::optional<std::string> AdviceForLastCall() {
  if ((lastStatus.ibsta & gpib::kIbstaErr) == 0) return std::nullopt;
  switch (lastAnswer) {
    case Answer::kNoBackend: return noBackendAdvice;
    case Answer::kByBackend: return backend->DiagnoseFailure(lastStatus);
    case Answer::kByAdapter: break;
  }
  return std::nullopt;
}

}  // namespace

extern "C" {

// The backend is chosen by the first open, and again by every open until
// one is found, so a driver installed while the window is open is used by
// its next transfer.
GPIB_ADAPTER_EXPORT std::int32_t ibdev(std::int32_t board, std::int32_t pad, std::int32_t sad,
                                       std::int32_t tmo, std::int32_t eot, std::int32_t eos) {
  std::lock_guard<std::mutex> lock(adapterMutex);
  if (!backend) {
    gpib_adapter::BackendChoice choice = gpib_adapter::ChooseBackend();
    backend = std::move(choice.backend);
    noBackendAdvice = std::move(choice.advice);
  }
  if (!backend) {
    Publish(kNoDriver, Answer::kNoBackend);
    return -1;
  }
  const std::int32_t ud = backend->ibdev(board, pad, sad, tmo, eot, eos);
  Publish(backend->LastStatus(), Answer::kByBackend);
  return ud;
}

GPIB_ADAPTER_EXPORT std::int32_t ibclr(std::int32_t ud) {
  return Forward(ud, [&](Backend& b) { b.ibclr(ud); });
}

GPIB_ADAPTER_EXPORT std::int32_t ibonl(std::int32_t ud, std::int32_t v) {
  return Forward(ud, [&](Backend& b) { b.ibonl(ud, v); });
}

GPIB_ADAPTER_EXPORT std::int32_t ibrd(std::int32_t ud, void* buf, std::int32_t cnt) {
  if (cnt < 0) {
    std::lock_guard<std::mutex> lock(adapterMutex);
    return Publish(kNegativeCount, Answer::kByAdapter);
  }
  return Forward(ud, [&](Backend& b) { b.ibrd(ud, buf, cnt); });
}

GPIB_ADAPTER_EXPORT std::int32_t ibwrt(std::int32_t ud, const void* buf, std::int32_t cnt) {
  if (cnt < 0) {
    std::lock_guard<std::mutex> lock(adapterMutex);
    return Publish(kNegativeCount, Answer::kByAdapter);
  }
  return Forward(ud, [&](Backend& b) { b.ibwrt(ud, buf, cnt); });
}

GPIB_ADAPTER_EXPORT std::int32_t ibrsp(std::int32_t ud, char* spr) {
  return Forward(ud, [&](Backend& b) { b.ibrsp(ud, spr); });
}

GPIB_ADAPTER_EXPORT std::int32_t ibtrg(std::int32_t ud) {
  return Forward(ud, [&](Backend& b) { b.ibtrg(ud); });
}

GPIB_ADAPTER_EXPORT std::int32_t ibwait(std::int32_t ud, std::int32_t mask) {
  return Forward(ud, [&](Backend& b) { b.ibwait(ud, mask); });
}

// The line for the status the last call left in the program's variables,
// or nullptr when the driver's status says all there is to say. Looking at
// the machine takes time, so it happens here, after a failure, and never on
// a call's way.
GPIB_ADAPTER_EXPORT const char* gpib_failure_advice() {
  std::lock_guard<std::mutex> lock(adapterMutex);
  std::optional<std::string> advice = AdviceForLastCall();
  if (!advice) return nullptr;
  adviceText = std::move(*advice);
  return adviceText.c_str();
}

}  // extern "C"

#include "gpib/driver_export_checks.h"

static_assert(std::is_same_v<decltype(&gpib_failure_advice), gpib::FailureAdviceEntry>);
