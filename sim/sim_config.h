// What the simulated instrument should do, as the environment asks for it.
// Every setting has a default; a setting that cannot be used is reported on
// stderr and replaced by its default, so a typo never crashes a test run.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gpib/gpib_status.h"

namespace gpibsim {

inline constexpr std::size_t kHeaderSize = 27;
inline constexpr std::size_t kRecordSize = 7;

using Header = std::array<unsigned char, kHeaderSize>;

// V-norm bit, H-norm bit, memory fraction, V-zero, H-zero, V-norm, H-norm.
inline constexpr char kDefaultHeaderText[] = "110+0000+00005.0E-031.0E-06";

struct Config {
  int channels = 1;
  // Sample values from GPIBSIM_WAVEFORM; empty means the built-in waveform.
  std::vector<int> waveform;
  // Raw bytes from GPIBSIM_RECORDS; empty means records are formatted.
  std::vector<unsigned char> records;
  Header header = DefaultHeader();

  std::int32_t dataHandle = 1;
  std::int32_t commandHandle = 2;
  std::int32_t ibdevIberr = 0;

  // 1-based sample read that fails; 0 means none does.
  std::int64_t failRead = 0;
  // 1-based header read (counted from the header command) that fails; 0
  // means none does. Same status as a failing sample read.
  std::int64_t failHeaderRead = 0;
  std::int32_t failIbsta = 0xC100;
  std::int32_t failIberr = gpib::kEabo;
  std::int32_t failIbcnt = 0;

  // Sample read number -> bytes it delivers.
  std::map<std::int64_t, int> shortReads;

  std::int64_t latencyUs = 0;
  std::string logPath;

  static Header DefaultHeader();
};

// Reads all GPIBSIM_ variables. Problems go to stderr, one line each.
Config ReadConfig();

// The log path alone, for the line written when the library is loaded.
std::string ReadLogPath();

}  // namespace gpibsim
