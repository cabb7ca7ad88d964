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

// The exact values the scaled lines show, before they are written with 15
// significant digits: the time of data line `line` (from 1), and the voltage
// of a sample value. A reader of the export computes with these too, so that
// raw and scaled files of one capture give the same numbers.
long double LineTime(int line, const WaveformHeader& scale);
long double SampleVoltage(std::int32_t sample, const WaveformHeader& scale);

// Data line `line` (from 1): its time value, then the voltage value of each
// sample text, joined by the separator. A sample text that is not an
// integer throws a ConversionError naming it.
std::string FormatScaledLine(int line, const WaveformHeader& scale, std::string_view separator,
                             std::string_view sample, char decimalMark = numbers::DecimalMark);
std::string FormatScaledLine(int line, const WaveformHeader& scale, std::string_view separator,
                             std::string_view firstSample, std::string_view secondSample,
                             char decimalMark = numbers::DecimalMark);

}  // namespace transfer
