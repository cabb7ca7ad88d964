// A VXI-11 LAN/GPIB gateway (Keysight E5810A/B, ICS 8065, HP E2050A),
// spoken to with the client of drivers/vxi11. Its failures are told in one
// line naming the gateway by DiagnoseFailure, which the program shows as
// the advice under its failure boxes.
#include "drivers/gpib-adapter/backend.h"
#include "drivers/vxi11/driver.h"

namespace gpib_adapter {

namespace {

class Vxi11Backend final : public Backend {
 public:
  Vxi11Backend(const vxi11::GatewayName& gateway, const vxi11::DriverOptions& options) : driver_(gateway, options) {}

  std::int32_t ibdev(std::int32_t board, std::int32_t pad, std::int32_t sad, std::int32_t tmo, std::int32_t eot,
                     std::int32_t eos) override {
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

  std::optional<std::string> DiagnoseFailure(const CallStatus&) override { return driver_.LastProblemLine(); }

 private:
  vxi11::Driver driver_;
};

}  // namespace

std::unique_ptr<Backend> OpenVxi11(const vxi11::GatewayName& gateway, const vxi11::DriverOptions& options) {
  return std::make_unique<Vxi11Backend>(gateway, options);
}

}  // namespace gpib_adapter
