/*
 * Interprets what a controller answers: it strips prompts from answer lines, tells whether a line
 * can be a ++ver answer, finds an AR488's version in its text, and compares dotted versions by
 * their numbers.
 */
#include "drivers/prologix/firmware.h"

#include <array>
#include <charconv>

#include "drivers/prologix/trimmed.h"

namespace prologix {

namespace {

constexpr std::string_view kPrompt = "> ";
constexpr std::string_view kReady = "AR488~RDY";
constexpr std::string_view kAr488Name = "AR488";
constexpr std::string_view kAr488VersionMark = "ver. ";

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

std::array<unsigned, 3> VersionParts(std::string_view text) {
  std::array<unsigned, 3> parts{};
  // Takes up to three numbers separated by dots; parsing stops at the first non-number and missing
  // parts stay 0, so "0.51" is {0,51,0} and "0.51.09" equals "0.51.9".
  for (unsigned& part : parts) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), part);
    if (error != std::errc()) break;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (text.empty() || text.front() != '.') break;
    text.remove_prefix(1);
  }
  return parts;
}

}  // namespace

std::string CleanedAnswer(std::string_view line) {
  // Prompts and ready marks may repeat, so stripping goes on until none is left: "AR488~RDY> OK"
  // gives "OK".
  for (;;) {
    line = Trimmed(line);
    if (StartsWith(line, kPrompt)) {
      line.remove_prefix(kPrompt.size());
    } else if (StartsWith(line, kReady)) {
      line.remove_prefix(kReady.size());
    } else if (line == ">") {
      return {};
    } else {
      return std::string(line);
    }
  }
}

bool CanBeVersionAnswer(std::string_view line) {
  return !line.empty() && !StartsWith(line, "++") && !StartsWith(line, "AR488 ready") &&
         line != "Unrecognized command";
}

std::optional<std::string> Ar488VersionIn(std::string_view line) {
  if (!StartsWith(line, kAr488Name)) return std::nullopt;
  const auto mark = line.find(kAr488VersionMark);
  if (mark == std::string_view::npos) return std::nullopt;
  std::string_view version = line.substr(mark + kAr488VersionMark.size());
  // The version runs to the first character that is neither a digit nor a dot: "AR488 ver.
  // 0.51.28, x" gives "0.51.28".
  version = version.substr(0, version.find_first_not_of("0123456789."));
  if (version.empty()) return std::nullopt;
  return std::string(version);
}

// std::array compares part by part, so 0.51.9 comes before 0.51.10.
bool VersionBefore(std::string_view a, std::string_view b) { return VersionParts(a) < VersionParts(b); }

bool DropsLineEndsWithoutEoi(std::string_view ar488Version) {
  return !VersionBefore(ar488Version, kFirstAr488DroppingLineEnds) &&
         VersionBefore(ar488Version, kFirstAr488KeepingLineEnds);
}

}  // namespace prologix
