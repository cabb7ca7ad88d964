#include "drivers/gpib-adapter/machine_facts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>

namespace gpib_adapter {

namespace {

std::string WithoutComments(const std::string& text) {
  std::string kept;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t open = text.find("/*", from);
    kept.append(text, from, open == std::string::npos ? std::string::npos : open - from);
    if (open == std::string::npos) break;
    const std::size_t close = text.find("*/", open + 2);
    if (close == std::string::npos) break;
    kept += ' ';
    from = close + 2;
  }
  return kept;
}

// linux-gpib reads its numbers with strtol in base 0.
bool IsZero(const std::string& number) {
  char* end = nullptr;
  const long value = std::strtol(number.c_str(), &end, 0);
  return !number.empty() && *end == '\0' && value == 0;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream stream(text);
  while (std::getline(stream, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

}  // namespace

bool DeclaresBoardZero(const std::string& gpibConf) {
  static const std::regex interfaceSection(R"(\binterface\s*\{([^}]*)\})");
  static const std::regex minorSetting(R"(\bminor\s*=\s*([0-9A-Za-z_]+))");
  const std::string text = WithoutComments(gpibConf);
  for (auto section = std::sregex_iterator(text.begin(), text.end(), interfaceSection);
       section != std::sregex_iterator(); ++section) {
    const std::string body = (*section)[1];
    std::smatch minor;
    if (std::regex_search(body, minor, minorSetting) && IsZero(minor[1])) return true;
  }
  return false;
}

std::optional<int> CharacterDeviceMajor(const std::string& procDevices, const std::string& name) {
  std::istringstream lines(procDevices);
  std::string line;
  bool characterDevices = false;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    if (line.back() == ':') {
      characterDevices = line == "Character devices:";
      continue;
    }
    int major = 0;
    char device[256] = {};
    if (characterDevices && std::sscanf(line.c_str(), " %d %255s", &major, device) == 2 && name == device) {
      return major;
    }
  }
  return std::nullopt;
}

std::vector<GroupEntry> ReadGroupFile(const std::string& groupFile) {
  std::vector<GroupEntry> groups;
  std::istringstream lines(groupFile);
  std::string line;
  while (std::getline(lines, line)) {
    const std::vector<std::string> fields = Split(line, ':');
    if (fields.size() != 4 || fields[0].empty() || fields[2].empty()) continue;
    char* end = nullptr;
    const unsigned long gid = std::strtoul(fields[2].c_str(), &end, 10);
    if (*end != '\0') continue;
    GroupEntry entry{fields[0], static_cast<unsigned>(gid), {}};
    for (const std::string& member : Split(fields[3], ',')) {
      if (!member.empty()) entry.members.push_back(member);
    }
    groups.push_back(std::move(entry));
  }
  return groups;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "re");
  if (file == nullptr) return std::nullopt;
  std::string text;
  char chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) {
    errno = error;
    return std::nullopt;
  }
  return text;
}

}  // namespace gpib_adapter
