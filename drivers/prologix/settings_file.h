// The settings file of the Prologix driver, for operators who start the
// program from a desktop and set no variable:
//
//   # the GPIB adapter
//   port = /dev/ttyUSB0        (or COM3, or 192.168.1.20:1234)
//   baud = 115200              (an AR488 built for another rate)
//   vxi11 = 192.168.1.50/hpib  (a LAN/GPIB gateway instead: HOST[/INTERFACE])
//   vxi11_lock_wait = 10       (seconds to wait for another computer's lock)
//
// One setting a line, blanks around names and values ignored, '#' starts a
// comment.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prologix {

struct Settings {
  std::optional<std::string> port;
  std::optional<int> baudRate;
  std::optional<std::string> vxi11Gateway;
  std::optional<int> vxi11LockWaitSeconds;
  // One line each, naming the file's line, for what could not be used.
  std::vector<std::string> problems;
};

Settings ParseSettings(std::string_view text, const std::string& fileName);
// A file that does not exist holds no settings.
Settings ReadSettingsFile(const std::string& path);

}  // namespace prologix
