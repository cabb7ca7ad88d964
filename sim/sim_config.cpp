#include "sim/sim_config.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>

namespace gpibsim {

namespace {

constexpr int kLargestSample = 9999;
// Ten seconds per call is far beyond any useful bus; the cap keeps the
// nanosecond total from overflowing.
constexpr long long kLargestLatencyUs = 10'000'000;

// An empty variable counts as unset: `GPIBSIM_X= program` is the usual way to
// switch a setting off for one run.
std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

void Report(const char* name, const std::string& value, const char* problem) {
  std::fprintf(stderr, "gpibsim: %s='%s' %s; using the default\n", name, value.c_str(), problem);
}

std::optional<long long> ParseInteger(const std::string& text, int base) {
  if (text.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, base);
  if (errno == ERANGE || end == text.c_str() || *end != '\0') return std::nullopt;
  return value;
}

std::optional<long long> ParseInRange(const std::string& text, long long low, long long high) {
  const auto value = ParseInteger(text, 0);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

// Status words are bit patterns: 0xFFFFFFFF and -1 mean the same word.
std::optional<std::int32_t> ParseWord(const std::string& text) {
  const auto value = ParseInRange(text, INT32_MIN, UINT32_MAX);
  if (!value) return std::nullopt;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
}

void ReadWord(const char* name, std::int32_t& target) {
  const auto text = Variable(name);
  if (!text) return;
  if (const auto value = ParseWord(*text)) {
    target = *value;
  } else {
    Report(name, *text, "is not a 32-bit number");
  }
}

template <class T>
void ReadNumber(const char* name, T& target, long long low, long long high, const char* expected) {
  const auto text = Variable(name);
  if (!text) return;
  if (const auto value = ParseInRange(*text, low, high)) {
    target = static_cast<T>(*value);
  } else {
    Report(name, *text, expected);
  }
}

std::optional<std::vector<unsigned char>> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

void ReadRecords(Config& config) {
  const char* name = "GPIBSIM_RECORDS";
  const auto path = Variable(name);
  if (!path) return;
  const auto bytes = FileBytes(*path);
  if (!bytes) {
    Report(name, *path, "cannot be read");
  } else if (bytes->size() < kRecordSize) {
    Report(name, *path, "holds less than one 7-byte record");
  } else {
    config.records = *bytes;
  }
}

std::optional<std::vector<int>> ParseSamples(const std::vector<unsigned char>& bytes) {
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<int> samples;
  std::string word;
  while (in >> word) {
    // Decimal only: a leading zero as in "0102" is not octal here.
    const auto value = ParseInteger(word, 10);
    if (!value) return std::nullopt;
    samples.push_back(static_cast<int>(std::clamp<long long>(*value, -kLargestSample, kLargestSample)));
  }
  if (samples.empty()) return std::nullopt;
  return samples;
}

void ReadWaveform(Config& config) {
  const char* name = "GPIBSIM_WAVEFORM";
  const auto path = Variable(name);
  if (!path) return;
  const auto bytes = FileBytes(*path);
  if (!bytes) {
    Report(name, *path, "cannot be read");
    return;
  }
  if (auto samples = ParseSamples(*bytes)) {
    config.waveform = std::move(*samples);
  } else {
    Report(name, *path, "does not hold whitespace-separated integers");
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `\xHH` and `\\` let a header carry bytes an environment variable cannot,
// NUL above all.
std::optional<std::string> Unescape(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '\\') {
      bytes += '\\';
      i += 1;
    } else if (i + 3 < text.size() && text[i + 1] == 'x' && HexDigit(text[i + 2]) >= 0 &&
               HexDigit(text[i + 3]) >= 0) {
      bytes += static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

void ReadHeader(Config& config) {
  const char* name = "GPIBSIM_HEADER";
  const auto text = Variable(name);
  if (!text) return;
  const auto bytes = Unescape(*text);
  if (!bytes) {
    Report(name, *text, "has an escape other than \\xHH or \\\\");
    return;
  }
  config.header.fill(' ');
  std::copy_n(bytes->begin(), std::min(bytes->size(), kHeaderSize), config.header.begin());
}

std::optional<std::map<std::int64_t, int>> ParseShortReads(const std::string& text) {
  std::map<std::int64_t, int> reads;
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    const auto colon = item.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const auto read = ParseInRange(item.substr(0, colon), 1, LLONG_MAX);
    const auto bytes = ParseInRange(item.substr(colon + 1), 0, static_cast<long long>(kRecordSize));
    if (!read || !bytes) return std::nullopt;
    reads[*read] = static_cast<int>(*bytes);
  }
  if (reads.empty()) return std::nullopt;
  return reads;
}

void ReadShortReads(Config& config) {
  const char* name = "GPIBSIM_SHORT_READS";
  const auto text = Variable(name);
  if (!text) return;
  if (auto reads = ParseShortReads(*text)) {
    config.shortReads = std::move(*reads);
  } else {
    Report(name, *text, "is not a list read:bytes[,read:bytes...] with bytes 0..7");
  }
}

void ReadHandles(Config& config) {
  ReadWord("GPIBSIM_DATA_HANDLE", config.dataHandle);
  ReadWord("GPIBSIM_COMMAND_HANDLE", config.commandHandle);
  if (config.dataHandle == config.commandHandle) {
    // The two devices must be told apart by handle alone.
    std::fprintf(stderr,
                 "gpibsim: GPIBSIM_DATA_HANDLE and GPIBSIM_COMMAND_HANDLE are both %d; "
                 "using the defaults 1 and 2\n",
                 static_cast<int>(config.dataHandle));
    config.dataHandle = Config{}.dataHandle;
    config.commandHandle = Config{}.commandHandle;
  }
}

}  // namespace

Header Config::DefaultHeader() {
  Header header{};
  std::copy_n(kDefaultHeaderText, kHeaderSize, header.begin());
  return header;
}

std::string ReadLogPath() { return Variable("GPIBSIM_LOG").value_or(std::string()); }

Config ReadConfig() {
  Config config;
  ReadNumber("GPIBSIM_CHANNELS", config.channels, 1, 2, "is not 1 or 2");
  ReadRecords(config);
  ReadWaveform(config);
  ReadHeader(config);
  ReadHandles(config);
  ReadWord("GPIBSIM_IBDEV_IBERR", config.ibdevIberr);
  ReadNumber("GPIBSIM_FAIL_READ", config.failRead, 1, LLONG_MAX, "is not a read number from 1 on");
  ReadNumber("GPIBSIM_FAIL_HEADER_READ", config.failHeaderRead, 1, LLONG_MAX, "is not a read number from 1 on");
  ReadWord("GPIBSIM_FAIL_IBSTA", config.failIbsta);
  ReadWord("GPIBSIM_FAIL_IBERR", config.failIberr);
  ReadWord("GPIBSIM_FAIL_IBCNT", config.failIbcnt);
  ReadShortReads(config);
  ReadNumber("GPIBSIM_LATENCY_US", config.latencyUs, 0, kLargestLatencyUs,
              "is not a number of microseconds from 0 to 10000000");
  config.logPath = ReadLogPath();
  return config;
}

}  // namespace gpibsim
