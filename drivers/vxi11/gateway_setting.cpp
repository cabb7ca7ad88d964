/*
 * Takes the gateway text from the variable, else from the first settings file that has one, and
 * parses it; the lock wait likewise comes from its variable, else from the first file that sets
 * one. With nothing named it returns named false; with a bad name or wait, named stays true,
 * gateway is empty and problem says which source to correct.
 */
#include "drivers/vxi11/gateway_setting.h"

#include <charconv>

namespace vxi11 {

GatewaySetting NamedGateway(const std::string& gatewayVariable, const std::string& lockWaitVariable,
                            const std::vector<prologix::Settings>& files) {
  GatewaySetting setting;
  std::string text = gatewayVariable;
  std::string source = kGatewayVariable;
  if (text.empty()) {
    for (const auto& file : files) {
      if (file.vxi11Gateway) {
        text = *file.vxi11Gateway;
        source = "vxi11 = in the settings file";
        break;
      }
    }
  }
  if (text.empty()) return setting;
  setting.named = true;
  std::string problem;
  setting.gateway = ParseGatewayName(text, problem);
  if (!setting.gateway) {
    setting.problem = source + " names no LAN/GPIB gateway: " + problem + "; correct it, then try again.";
    return setting;
  }
  if (const std::string& wait = lockWaitVariable; !wait.empty()) {
    int seconds = 0;
    // The wait must be a whole non-negative number of seconds: "10" gives 10 s, while "2.5" stops
    // at '.' and " 10" fails from_chars, so both are refused.
    const auto [end, error] = std::from_chars(wait.data(), wait.data() + wait.size(), seconds);
    if (error != std::errc() || end != wait.data() + wait.size() || seconds < 0) {
      // Dropping the parsed gateway keeps a bad wait from running with the default wait instead.
      setting.gateway.reset();
      setting.problem = std::string(kLockWaitVariable) + "='" + wait +
                        "' is not a number of seconds to wait for another computer's lock; correct it, then try again.";
      return setting;
    }
    setting.options.lockWait = std::chrono::seconds(seconds);
  } else {
    for (const auto& file : files) {
      if (file.vxi11LockWaitSeconds) {
        setting.options.lockWait = std::chrono::seconds(*file.vxi11LockWaitSeconds);
        break;
      }
    }
  }
  return setting;
}

}  // namespace vxi11
