// The recorder's side of a transfer: it answers reads on its data address
// with sample records until "N0" arrives on its command address, and with
// the waveform header after that.
#pragma once

#include <array>
#include <cstdint>

#include "gpib/gpib_entry_types.h"
#include "gpib/gpib_status.h"
#include "sim/sim_config.h"
#include "sim/status_names.h"

namespace gpibsim {

using Outcome = gpib::CallStatus;

using Record = std::array<unsigned char, kRecordSize>;

class Instrument {
 public:
  // The data address was opened: a new conversation with these settings.
  void Start(Config config);
  const Config& CurrentConfig() const { return config_; }

  // A read of `count` bytes (count >= 0) from the data address.
  Outcome Read(unsigned char* buffer, std::int32_t count);
  // Bytes written to the command address.
  void Receive(const unsigned char* bytes, std::int32_t count);
  // Whether reads now serve the header rather than samples.
  bool HeaderRequested() const { return headerRequested_; }

 private:
  Outcome ReadSample(unsigned char* buffer, std::int32_t count);
  Outcome ReadHeader(unsigned char* buffer, std::int32_t count);
  Record RecordOf(std::int64_t read) const;
  Record RecordFromFile(std::int64_t read) const;
  int Sample(std::int64_t read) const;

  Config config_;
  std::int64_t samplesRead_ = 0;
  std::size_t headerRead_ = 0;  // header bytes served
  std::int64_t headerReads_ = 0;  // reads since the header command
  bool headerRequested_ = false;
};

}  // namespace gpibsim
