// A Prologix-compatible GPIB controller (Prologix GPIB-USB or GPIB-ETHERNET,
// AR488) on a serial port or a TCP address, spoken to with the driver of
// drivers/prologix. Its failures to reach the controller are told on stderr
// in one line that names the port, when they happen; the same line is the
// advice after the failure it caused, for an operator who sees no stderr.
#include <optional>
#include <string>

#include "drivers/gpib-adapter/adapter_message.h"
#include "drivers/gpib-adapter/backend.h"
#include "drivers/prologix/driver.h"
#include "gpib/gpib_status.h"

namespace gpib_adapter {

namespace {

class PrologixBackend final : public Backend {
 public:
  explicit PrologixBackend(const prologix::Endpoint& endpoint)
      : driver_([endpoint] { return prologix::OpenLink(endpoint); },
                [this](const std::string& line) {
                  linkFailure_ = line;
                  Tell(line);
                }) {}

  // A transfer starts with an open: what a link did in an earlier one
  // explains nothing of this one.
  std::int32_t ibdev(std::int32_t board, std::int32_t pad, std::int32_t sad, std::int32_t tmo, std::int32_t eot,
                     std::int32_t eos) override {
    linkFailure_.reset();
    return driver_.ibdev(board, pad, sad, tmo, eot, eos);
  }
  std::int32_t ibclr(std::int32_t ud) override { return driver_.ibclr(ud); }
  std::int32_t ibonl(std::int32_t ud, std::int32_t v) override { return driver_.ibonl(ud, v); }
  std::int32_t ibrd(std::int32_t ud, void* buffer, std::int32_t count) override {
    return driver_.ibrd(ud, buffer, count);
  }
  std::int32_t ibwrt(std::int32_t ud, const void* buffer, std::int32_t count) override {
    return driver_.ibwrt(ud, buffer, count);
  }
  std::int32_t ibrsp(std::int32_t ud, char* poll) override { return driver_.ibrsp(ud, poll); }
  std::int32_t ibtrg(std::int32_t ud) override { return driver_.ibtrg(ud); }
  std::int32_t ibwait(std::int32_t ud, std::int32_t mask) override { return driver_.ibwait(ud, mask); }

  CallStatus LastStatus() override { return driver_.LastStatus(); }

  // A controller that cannot be reached fails the call as a driver failure
  // (EDVR), and its line says why; the program's own advice covers the
  // rest, such as an instrument that does not answer.
  std::optional<std::string> DiagnoseFailure(const CallStatus& failed) override {
    if (failed.iberr != gpib::kEdvr) return std::nullopt;
    return linkFailure_;
  }

 private:
  std::optional<std::string> linkFailure_;
  prologix::Driver driver_;
};

}  // namespace

std::unique_ptr<Backend> OpenPrologix(const prologix::Endpoint& endpoint) {
  return std::make_unique<PrologixBackend>(endpoint);
}

}  // namespace gpib_adapter
