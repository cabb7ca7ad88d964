/*
 * Turns a settings file's text into Settings. Each line is cut at its first '#', trimmed and
 * skipped when empty, then split at its first '=' into a name and a value. A known name with a
 * usable value fills its field, and anything else adds a problem naming the file and line.
 * ReadSettingsFile reads the whole file and hands it to ParseSettings.
 */
#include "drivers/prologix/settings_file.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "drivers/prologix/trimmed.h"

namespace prologix {

namespace {

// A whole positive number filling all of `text`: "9600" gives 9600, while "0", "-5", "9600x" and a
// number too big for int give nullopt.
std::optional<int> BaudRate(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

Settings ParseSettings(std::string_view text, const std::string& fileName) {
  Settings settings;
  int number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without '\n' is still read, and a final '\n' leaves nothing, so no empty line is
    // counted after it.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    // A '#' anywhere ends the setting, so no value can hold one.
    line = Trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const std::string where = fileName + " line " + std::to_string(number) + ": ";
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      settings.problems.push_back(where + "expected name = value");
      continue;
    }
    const std::string_view name = Trimmed(line.substr(0, equals));
    const std::string_view value = Trimmed(line.substr(equals + 1));
    // A name given twice keeps its last usable value; an empty or unusable value falls through to
    // the problem below.
    if (name == "port" && !value.empty()) {
      settings.port = std::string(value);
    } else if (name == "baud" && BaudRate(value)) {
      settings.baudRate = BaudRate(value);
    } else if (name == "vxi11" && !value.empty()) {
      settings.vxi11Gateway = std::string(value);
    } else if (name == "vxi11_lock_wait" && (value == "0" || BaudRate(value))) {
      // A whole number of seconds, as a baud rate is a whole positive number.
      settings.vxi11LockWaitSeconds = value == "0" ? 0 : *BaudRate(value);
    } else {
      settings.problems.push_back(where + "'" + std::string(line) + "' is not a setting (port = ..., baud = ...)");
    }
  }
  return settings;
}

// A file that cannot be opened gives Settings with no field set and no problem.
Settings ReadSettingsFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  return ParseSettings(text.str(), path);
}

}  // namespace prologix
