// Data lines scaled to time and volts from the waveform header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "numbers/decimal_mark.h"
#include "transfer/waveform_record.h"

namespace transfer {

struct WaveformHeader {
  std::int32_t VZero = 0;  // subtracted from every sample value
  std::int32_t HZero = 0;  // subtracted from every zero-based line index
  double VNorm = 0;        // volts per sample step
  double HNorm = 0;        // seconds per line
};

// Reads the header's number fields; the first field that is not a number
// throws a ConversionError naming it (FloatOverflowError for a norm beyond
// the range of a double). A norm field is read with `decimalMark`, and when
// that fails, with the instrument's own '.'.
WaveformHeader DecodeWaveformHeader(const HeaderText& header, char decimalMark = numbers::DecimalMark);

// Data line `line` (from 1): its time value, then the voltage value of each
// sample text, joined by the separator. A sample text that is not an
// integer throws a ConversionError naming it.
std::string FormatScaledLine(int line, const WaveformHeader& scale, std::string_view separator,
                             std::string_view sample, char decimalMark = numbers::DecimalMark);
std::string FormatScaledLine(int line, const WaveformHeader& scale, std::string_view separator,
                             std::string_view firstSample, std::string_view secondSample,
                             char decimalMark = numbers::DecimalMark);

}  // namespace transfer
