// What a program sees of a GPIB driver, NI-488.2 style, over a
// Prologix-compatible controller: device handles from ibdev, and for every
// call the status word, error code and count that such a driver leaves.
// Not thread-safe: the exports that use it hold a lock around each call.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "drivers/prologix/controller.h"
#include "gpib/gpib_status.h"
#include "drivers/prologix/link.h"

namespace prologix {

using Status = gpib::CallStatus;

class Driver {
 public:
  // Opens the link to the controller; throws LinkError.
  using Opener = std::function<std::unique_ptr<Link>()>;
  // Tells the operator, in one line, why the controller cannot be used.
  using Reporter = std::function<void(const std::string&)>;

  Driver(Opener opener, Reporter reporter, StartupTimes times = {});
  ~Driver();

  // The link is opened, and the controller started, by the first ibdev
  // that needs it; it is closed when the last device goes offline.
  std::int32_t ibdev(std::int32_t board, std::int32_t pad, std::int32_t sad, std::int32_t tmo, std::int32_t eot,
                     std::int32_t eos);
  std::int32_t ibclr(std::int32_t ud);
  std::int32_t ibonl(std::int32_t ud, std::int32_t v);
  std::int32_t ibrd(std::int32_t ud, void* buffer, std::int32_t count);
  std::int32_t ibwrt(std::int32_t ud, const void* buffer, std::int32_t count);
  std::int32_t ibrsp(std::int32_t ud, char* poll);
  std::int32_t ibtrg(std::int32_t ud);
  std::int32_t ibwait(std::int32_t ud, std::int32_t mask);

  const Status& LastStatus() const { return status_; }
  // The controller in use, nullptr while none is.
  const Controller* ActiveController() const { return controller_.get(); }

 private:
  struct Device {
    Address address;
    std::int32_t timeoutCode = 0;
    bool eoi = true;
  };

  std::int32_t Set(Status status);
  Device* Find(std::int32_t ud);
  bool StartController();
  template <typename Work>
  std::int32_t OnDevice(std::int32_t ud, Work&& work);
  void LinkFailed(const std::string& why);

  Opener opener_;
  Reporter reporter_;
  StartupTimes times_;
  std::unique_ptr<Controller> controller_;
  std::map<std::int32_t, Device> devices_;
  Status status_;
};

}  // namespace prologix
