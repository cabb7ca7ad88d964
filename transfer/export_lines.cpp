#include "transfer/export_lines.h"

namespace transfer {

std::string HeaderLine(int k, std::string_view header, std::string_view separator) {
  const HeaderField& field = kHeaderFields[static_cast<std::size_t>(k - 1)];
  std::string line = field.label;
  line += separator;
  line += FieldText(header, field);
  return line;
}

int DataLineCount(bool twoChannels) { return twoChannels ? kSampleCount / 2 : kSampleCount; }

std::string RawDataLine(int i, const SampleTable& samples, bool twoChannels, std::string_view separator) {
  if (!twoChannels) return std::string(samples.Entry(i));
  std::string line(samples.Entry(2 * i - 1));
  line += separator;
  line += samples.Entry(2 * i);
  return line;
}

}  // namespace transfer
