// Exports built by the program's own line writers, as a transfer writes
// them, without a transfer: for tables and random cases.
#pragma once

#include <string>

#include "transfer/export_lines.h"
#include "transfer/scaled_export.h"
#include "transfer/waveform_record.h"

namespace plot_testing {

// How one export is laid out: raw writes the sample texts as stored, otherwise samples are scaled
// with the header's norms; mark serves both to decode the header and to write scaled values.
struct ExportShape {
  bool raw = false;
  bool twoChannels = false;
  std::string separator = " ";
  char mark = '.';
};

inline std::string ExportBytes(const transfer::HeaderText& header, const transfer::SampleTable& samples,
                               const ExportShape& shape) {
  std::string bytes;
  // Seven header lines come first in every shape, each ended by CR LF like the data lines.
  for (int k = 1; k <= 7; ++k) bytes += transfer::HeaderLine(k, header, shape.separator) + "\r\n";
  const int lines = transfer::DataLineCount(shape.twoChannels);
  if (shape.raw) {
    for (int i = 1; i <= lines; ++i)
      bytes += transfer::RawDataLine(i, samples, shape.twoChannels, shape.separator) + "\r\n";
    return bytes;
  }
  // Only the scaled shape decodes the header, using the shape's own mark.
  const transfer::WaveformHeader scale = transfer::DecodeWaveformHeader(header, shape.mark);
  for (int i = 1; i <= lines; ++i) {
    bytes += (shape.twoChannels ? transfer::FormatScaledLine(i, scale, shape.separator, samples.Entry(2 * i - 1),
                                                             samples.Entry(2 * i), shape.mark)
                                : transfer::FormatScaledLine(i, scale, shape.separator, samples.Entry(i), shape.mark)) +
             "\r\n";
  }
  return bytes;
}

// Sample k is `value(k)` written as the instrument does: "+0102", "-0004".
template <typename Value>
transfer::SampleTable Samples(Value value) {
  transfer::SampleTable samples;
  for (int k = 1; k <= transfer::kSampleCount; ++k) {
    char text[16];
    // The sign is always written and counts in the width of 5.
    std::snprintf(text, sizeof text, "%+05d", value(k));
    samples.Set(k, text);
  }
  return samples;
}

}  // namespace plot_testing
