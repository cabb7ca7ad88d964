#include "sim/instrument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <utility>

namespace gpibsim {

namespace {

constexpr int kLargestSample = 9999;
constexpr double kPeriod = 256.0;
constexpr double kDecay = 1200.0;
constexpr double kSineAmplitude = 2000.0;
// The second channel differs in phase and size, so a swapped pair shows.
constexpr double kCosineAmplitude = 1500.0;
constexpr unsigned char kHeaderCommand[] = {'N', '0'};

int Damped(double amplitude, double (*wave)(double), std::int64_t i) {
  const double t = static_cast<double>(i);
  const double phase = 2.0 * std::numbers::pi * t / kPeriod;
  return static_cast<int>(std::lround(amplitude * std::exp(-t / kDecay) * wave(phase)));
}

double Sine(double x) { return std::sin(x); }
double Cosine(double x) { return std::cos(x); }

// Odd reads carry channel 1 and even reads channel 2 when there are two.
int BuiltInSample(int channels, std::int64_t read) {
  const std::int64_t i = read - 1;
  if (channels == 1) return Damped(kSineAmplitude, Sine, i);
  const std::int64_t pair = i / 2;
  return i % 2 == 0 ? Damped(kSineAmplitude, Sine, pair) : Damped(kCosineAmplitude, Cosine, pair);
}

Record Format(int value) {
  char text[kRecordSize + 1];
  std::snprintf(text, sizeof text, "%+05d\r\n", std::clamp(value, -kLargestSample, kLargestSample));
  Record record;
  std::memcpy(record.data(), text, kRecordSize);
  return record;
}

}  // namespace

void Instrument::Start(Config config) {
  config_ = std::move(config);
  samplesRead_ = 0;
  headerRead_ = 0;
  headerReads_ = 0;
  headerRequested_ = false;
}

Outcome Instrument::Read(unsigned char* buffer, std::int32_t count) {
  return headerRequested_ ? ReadHeader(buffer, count) : ReadSample(buffer, count);
}

void Instrument::Receive(const unsigned char* bytes, std::int32_t count) {
  // Only the exact command selects the header; anything else is some other
  // command and leaves the recorder sending samples.
  headerRequested_ =
      count == static_cast<std::int32_t>(sizeof kHeaderCommand) && std::equal(bytes, bytes + count, kHeaderCommand);
  headerRead_ = 0;
  headerReads_ = 0;
}

Outcome Instrument::ReadSample(unsigned char* buffer, std::int32_t count) {
  const std::int64_t read = ++samplesRead_;
  if (read == config_.failRead) {
    return {config_.failIbsta, config_.failIberr, config_.failIbcnt};
  }
  int bytes = std::min<int>(count, kRecordSize);
  if (const auto shortRead = config_.shortReads.find(read); shortRead != config_.shortReads.end()) {
    bytes = std::min(bytes, shortRead->second);
  }
  const Record served = RecordOf(read);
  std::copy_n(served.begin(), bytes, buffer);
  return {kCmpl | kEnd, 0, bytes};
}

// Past its last byte the header repeats that byte, as the recorder keeps
// driving the bus lines it last set.
Outcome Instrument::ReadHeader(unsigned char* buffer, std::int32_t count) {
  if (++headerReads_ == config_.failHeaderRead) {
    return {config_.failIbsta, config_.failIberr, config_.failIbcnt};
  }
  for (std::int32_t i = 0; i < count; ++i) {
    buffer[i] = config_.header[std::min(headerRead_, kHeaderSize - 1)];
    ++headerRead_;
  }
  return {kCmpl | kEnd, 0, count};
}

Record Instrument::RecordOf(std::int64_t read) const {
  return config_.records.empty() ? Format(Sample(read)) : RecordFromFile(read);
}

// The file is one cyclic byte stream cut into 7-byte records, so a length
// that is no multiple of seven still gives every read seven bytes.
Record Instrument::RecordFromFile(std::int64_t read) const {
  const std::size_t size = config_.records.size();
  // Reduced before multiplying, so that no read number can overflow it.
  const std::size_t first = static_cast<std::size_t>(read - 1) % size * kRecordSize;
  Record record;
  for (std::size_t i = 0; i < kRecordSize; ++i) {
    record[i] = config_.records[(first + i) % size];
  }
  return record;
}

int Instrument::Sample(std::int64_t read) const {
  if (config_.waveform.empty()) return BuiltInSample(config_.channels, read);
  const auto size = static_cast<std::int64_t>(config_.waveform.size());
  return config_.waveform[static_cast<std::size_t>((read - 1) % size)];
}

}  // namespace gpibsim
