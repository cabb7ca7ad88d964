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

int damped(double amplitude, double (*wave)(double), std::int64_t i) {
  const double t = static_cast<double>(i);
  const double phase = 2.0 * std::numbers::pi * t / kPeriod;
  return static_cast<int>(std::lround(amplitude * std::exp(-t / kDecay) * wave(phase)));
}

double sine(double x) { return std::sin(x); }
double cosine(double x) { return std::cos(x); }

// Odd reads carry channel 1 and even reads channel 2 when there are two.
int built_in_sample(int channels, std::int64_t read) {
  const std::int64_t i = read - 1;
  if (channels == 1) return damped(kSineAmplitude, sine, i);
  const std::int64_t pair = i / 2;
  return i % 2 == 0 ? damped(kSineAmplitude, sine, pair) : damped(kCosineAmplitude, cosine, pair);
}

Record format(int value) {
  char text[kRecordSize + 1];
  std::snprintf(text, sizeof text, "%+05d\r\n", std::clamp(value, -kLargestSample, kLargestSample));
  Record record;
  std::memcpy(record.data(), text, kRecordSize);
  return record;
}

}  // namespace

void Instrument::start(Config config) {
  config_ = std::move(config);
  samples_read_ = 0;
  header_read_ = 0;
  header_reads_ = 0;
  header_requested_ = false;
}

Outcome Instrument::read(unsigned char* buffer, std::int32_t count) {
  return header_requested_ ? read_header(buffer, count) : read_sample(buffer, count);
}

void Instrument::receive(const unsigned char* bytes, std::int32_t count) {
  // Only the exact command selects the header; anything else is some other
  // command and leaves the recorder sending samples.
  header_requested_ =
      count == static_cast<std::int32_t>(sizeof kHeaderCommand) && std::equal(bytes, bytes + count, kHeaderCommand);
  header_read_ = 0;
  header_reads_ = 0;
}

Outcome Instrument::read_sample(unsigned char* buffer, std::int32_t count) {
  const std::int64_t read = ++samples_read_;
  if (read == config_.fail_read) {
    return {config_.fail_ibsta, config_.fail_iberr, config_.fail_ibcnt};
  }
  int bytes = std::min<int>(count, kRecordSize);
  if (const auto short_read = config_.short_reads.find(read); short_read != config_.short_reads.end()) {
    bytes = std::min(bytes, short_read->second);
  }
  const Record served = record(read);
  std::copy_n(served.begin(), bytes, buffer);
  return {kCmpl | kEnd, 0, bytes};
}

// Past its last byte the header repeats that byte, as the recorder keeps
// driving the bus lines it last set.
Outcome Instrument::read_header(unsigned char* buffer, std::int32_t count) {
  if (++header_reads_ == config_.fail_header_read) {
    return {config_.fail_ibsta, config_.fail_iberr, config_.fail_ibcnt};
  }
  for (std::int32_t i = 0; i < count; ++i) {
    buffer[i] = config_.header[std::min(header_read_, kHeaderSize - 1)];
    ++header_read_;
  }
  return {kCmpl | kEnd, 0, count};
}

Record Instrument::record(std::int64_t read) const {
  return config_.records.empty() ? format(sample(read)) : record_from_file(read);
}

// The file is one cyclic byte stream cut into 7-byte records, so a length
// that is no multiple of seven still gives every read seven bytes.
Record Instrument::record_from_file(std::int64_t read) const {
  const std::size_t size = config_.records.size();
  // Reduced before multiplying, so that no read number can overflow it.
  const std::size_t first = static_cast<std::size_t>(read - 1) % size * kRecordSize;
  Record record;
  for (std::size_t i = 0; i < kRecordSize; ++i) {
    record[i] = config_.records[(first + i) % size];
  }
  return record;
}

int Instrument::sample(std::int64_t read) const {
  if (config_.waveform.empty()) return built_in_sample(config_.channels, read);
  const auto size = static_cast<std::int64_t>(config_.waveform.size());
  return config_.waveform[static_cast<std::size_t>((read - 1) % size)];
}

}  // namespace gpibsim
