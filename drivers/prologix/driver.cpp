#include "drivers/prologix/driver.h"

#include "drivers/prologix/timeout_code.h"
#include "gpib/gpib_status.h"

namespace prologix {

namespace {

constexpr std::int32_t kCmpl = gpib::kIbstaCmpl;
constexpr std::int32_t kErr = gpib::kIbstaErr;
constexpr std::int32_t kTimedOut = gpib::kIbstaErr | gpib::kIbstaTmo | gpib::kIbstaCmpl;
constexpr std::int32_t kBoard = 0;
constexpr std::int32_t kLargestPrimary = 30;
constexpr std::int32_t kFirstSecondary = 96;
constexpr std::int32_t kLastSecondary = 126;
// ibwait returns at once, when no I/O is pending: it can satisfy a mask of
// these bits only, and has no service request to wait for.
constexpr std::int32_t kSatisfiedAtOnce = gpib::kIbstaTmo | gpib::kIbstaEnd | gpib::kIbstaCmpl;

// A failed link is EDVR. The count stays 0: the line the adapter prints
// names the port and the cause, and a system error number here would be
// read as one about a GPIB card.
constexpr Status kDriverFailed{kErr, gpib::kEdvr, 0};
constexpr Status kNoSuchHandle{kErr, gpib::kEdvr, 0};
constexpr Status kBadArgument{kErr, gpib::kEarg, 0};

}  // namespace

Driver::Driver(Opener opener, Reporter reporter, StartupTimes times)
    : opener_(std::move(opener)), reporter_(std::move(reporter)), times_(times) {}

Driver::~Driver() = default;

std::int32_t Driver::Set(Status status) {
  status_ = status;
  return status.ibsta;
}

Driver::Device* Driver::Find(std::int32_t ud) {
  const auto found = devices_.find(ud);
  return found == devices_.end() ? nullptr : &found->second;
}

void Driver::LinkFailed(const std::string& why) {
  controller_.reset();
  reporter_(why);
}

bool Driver::StartController() {
  if (controller_) return true;
  try {
    auto controller = std::make_unique<Controller>(opener_());
    controller->Start(times_);
    controller_ = std::move(controller);
    return true;
  } catch (const LinkError& error) {
    LinkFailed(error.what());
    return false;
  }
}

// Runs `work` on the device's controller; a link that fails on the way is
// dropped, and the next ibdev opens it again.
template <typename Work>
std::int32_t Driver::OnDevice(std::int32_t ud, Work&& work) {
  Device* device = Find(ud);
  if (device == nullptr) return Set(kNoSuchHandle);
  if (!controller_) return Set(kDriverFailed);
  try {
    return Set(work(*controller_, *device));
  } catch (const LinkError& error) {
    LinkFailed(error.what());
    return Set(kDriverFailed);
  }
}

std::int32_t Driver::ibdev(std::int32_t board, std::int32_t pad, std::int32_t sad, std::int32_t tmo, std::int32_t eot,
                           std::int32_t eos) {
  if (board != kBoard) {
    Set({kErr, gpib::kEneb, 0});
    return -1;
  }
  const bool badSecondary = sad != 0 && (sad < kFirstSecondary || sad > kLastSecondary);
  // No end-of-string byte: reads end at their count, as the program asks.
  if (pad < 0 || pad > kLargestPrimary || badSecondary || !TimeoutOfCode(tmo) || eos != 0) {
    Set(kBadArgument);
    return -1;
  }
  if (!StartController()) {
    Set(kDriverFailed);
    return -1;
  }
  std::int32_t ud = 1;
  while (devices_.count(ud) != 0) ++ud;
  devices_[ud] = Device{Address{pad, sad}, tmo, eot != 0};
  Set({kCmpl, 0, 0});
  return ud;
}

std::int32_t Driver::ibclr(std::int32_t ud) {
  return OnDevice(ud, [](Controller& controller, const Device& device) {
    controller.Clear(device.address, *TimeoutOfCode(device.timeoutCode));
    return Status{kCmpl, 0, 0};
  });
}

std::int32_t Driver::ibonl(std::int32_t ud, std::int32_t v) {
  if (v != 0) return OnDevice(ud, [](Controller&, const Device&) { return Status{kCmpl, 0, 0}; });
  const std::int32_t result = OnDevice(ud, [](Controller& controller, const Device& device) {
    controller.GoToLocal(device.address, *TimeoutOfCode(device.timeoutCode));
    return Status{kCmpl, 0, 0};
  });
  // Offline even when the link failed: the handle is gone either way.
  if (devices_.erase(ud) != 0 && devices_.empty() && controller_) {
    // The port closes once the controller has released the instrument.
    try {
      controller_->Finish();
    } catch (const LinkError& error) {
      LinkFailed(error.what());
      return Set(kDriverFailed);
    }
    controller_.reset();
  }
  return result;
}

std::int32_t Driver::ibrd(std::int32_t ud, void* buffer, std::int32_t count) {
  if (count < 0 || (buffer == nullptr && count > 0)) return Set(kBadArgument);
  return OnDevice(ud, [&](Controller& controller, const Device& device) {
    const auto outcome = controller.Read(device.address, static_cast<char*>(buffer), static_cast<std::size_t>(count),
                                         *TimeoutOfCode(device.timeoutCode));
    const auto got = static_cast<std::int32_t>(outcome.count);
    if (outcome.timedOut) return Status{kTimedOut, gpib::kEabo, got};
    return Status{kCmpl | (outcome.end ? gpib::kIbstaEnd : 0), 0, got};
  });
}

std::int32_t Driver::ibwrt(std::int32_t ud, const void* buffer, std::int32_t count) {
  if (count < 0 || (buffer == nullptr && count > 0)) return Set(kBadArgument);
  // A line the controller did not take throws, and fails the call; one it
  // took and the instrument did not is a time-out, as on a card.
  return OnDevice(ud, [&](Controller& controller, const Device& device) {
    const bool taken =
        controller.Write(device.address, std::string_view(static_cast<const char*>(buffer), static_cast<std::size_t>(count)),
                         device.eoi, *TimeoutOfCode(device.timeoutCode));
    if (!taken) return Status{kTimedOut, gpib::kEabo, 0};
    return Status{kCmpl, 0, count};
  });
}

std::int32_t Driver::ibrsp(std::int32_t ud, char* poll) {
  if (poll == nullptr) return Set(kBadArgument);
  return OnDevice(ud, [&](Controller& controller, const Device& device) {
    const auto status = controller.SerialPoll(device.address, *TimeoutOfCode(device.timeoutCode));
    if (!status) return Status{kTimedOut, gpib::kEabo, 0};
    *poll = static_cast<char>(*status);
    return Status{kCmpl, 0, 1};
  });
}

std::int32_t Driver::ibtrg(std::int32_t ud) {
  return OnDevice(ud, [](Controller& controller, const Device& device) {
    controller.Trigger(device.address, *TimeoutOfCode(device.timeoutCode));
    return Status{kCmpl, 0, 0};
  });
}

std::int32_t Driver::ibwait(std::int32_t ud, std::int32_t mask) {
  return OnDevice(ud, [&](Controller&, const Device&) {
    if ((mask & ~kSatisfiedAtOnce) != 0) return Status{kErr, gpib::kEcap, 0};
    return Status{kCmpl, 0, 0};
  });
}

}  // namespace prologix
