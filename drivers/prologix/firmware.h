// What the driver finds out about the controller at the other end of the
// port, and the rules it goes by: the family, known by what the firmware
// does and not by the text it gives as its version (an AR488 answers ++ver
// with any text its owner set, "GPIB-USB" or a Prologix's own among them),
// and an AR488's real version, which ++ver real always gives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace prologix {

enum class Family {
  // A Prologix GPIB-USB or GPIB-ETHERNET, or a controller that answers as
  // one: it writes its settings to its EEPROM as they change unless told
  // not to with ++savecfg 0; whether a byte from the computer stops its
  // read, and where that byte goes, is not known.
  kPrologix,
  // An AR488: ++savecfg, with anything after it, writes the whole
  // configuration to its EEPROM; a read ends only at EOI, its terminator
  // or its time-out, and what the computer sends meanwhile waits in the
  // processor's receive buffer, 63 bytes, beyond which it is lost.
  kAr488,
};

struct Firmware {
  Family family = Family::kPrologix;
  // The controller's answer to ++ver, which marks a point in the
  // conversation: it comes only once everything asked before it is done.
  std::string versionAnswer;
  // AR488 only: its own version, "0.53.04".
  std::string ar488Version;
};

// The first AR488 firmware that sends EOI with the last byte it writes;
// earlier ones raised it after that byte, on its own, so an instrument
// never saw the end of what it was sent.
inline constexpr std::string_view kFirstAr488WithEoiOnTheLastByte = "0.51.26";

// AR488 0.51.26 to 0.51.28 skip CR, LF and ESC in the data they write
// while ++eoi is 0; 0.51.29 sends them (AR488_GPIBbus.cpp, sendData(),
// still holds the line that skipped them, commented out).
inline constexpr std::string_view kFirstAr488DroppingLineEnds = "0.51.26";
inline constexpr std::string_view kFirstAr488KeepingLineEnds = "0.51.29";
bool DropsLineEndsWithoutEoi(std::string_view ar488Version);

// An answer line as the controller meant it: without its line end, an
// AR488's "> " prompts and the "AR488~RDY" it may print at start-up
// without a line end of its own.
std::string CleanedAnswer(std::string_view line);

// Whether `line` (cleaned) can be a controller's answer to ++ver: some
// text, and not the command echoed back, an AR488's greeting or error.
bool CanBeVersionAnswer(std::string_view line);

// The version in an AR488's own version text ("AR488 GPIB controller, ver.
// 0.53.04, 13/04/2025" gives "0.53.04"); nullopt for any other text.
std::optional<std::string> Ar488VersionIn(std::string_view line);

// Whether version `a` ("0.51.9", "0.51.09") comes before `b`.
bool VersionBefore(std::string_view a, std::string_view b);

}  // namespace prologix
