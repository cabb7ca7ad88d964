#include "drivers/gpib-adapter/machine_facts.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Where `word` stands on its own in `text`, from `from` on.
std::size_t FindWord(const std::string& text, const std::string& word, std::size_t from) {
  for (std::size_t at = text.find(word, from); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool startsWord = at == 0 || !IsWordCharacter(text[at - 1]);
    const std::size_t end = at + word.size();
    if (startsWord && (end == text.size() || !IsWordCharacter(text[end]))) return at;
  }
  return std::string::npos;
}

std::size_t SkipBlanks(const std::string& text, std::size_t at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) ++at;
  return at;
}

// The value of `minor = …` in a section's body, or the empty text.
std::string MinorOf(const std::string& body) {
  const std::size_t minor = FindWord(body, "minor", 0);
  if (minor == std::string::npos) return {};
  std::size_t at = SkipBlanks(body, minor + 5);
  if (at >= body.size() || body[at] != '=') return {};
  at = SkipBlanks(body, at + 1);
  std::size_t end = at;
  while (end < body.size() && IsWordCharacter(body[end])) ++end;
  return body.substr(at, end - at);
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
  const std::string text = WithoutComments(gpibConf);
  for (std::size_t at = FindWord(text, "interface", 0); at != std::string::npos;
       at = FindWord(text, "interface", at + 1)) {
    const std::size_t open = SkipBlanks(text, at + 9);
    if (open >= text.size() || text[open] != '{') continue;
    const std::size_t close = text.find('}', open);
    if (IsZero(MinorOf(text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1)))) {
      return true;
    }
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
