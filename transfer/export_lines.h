// The text of the export file's lines, before the line end.
#pragma once

#include <string>
#include <string_view>

#include "transfer/waveform_record.h"

namespace transfer {

// Header line k (1 to 7): the field's label, the separator, the field's
// characters exactly as the instrument sent them.
std::string HeaderLine(int k, std::string_view header, std::string_view separator);

// Number of data lines: one per sample, or one per pair of samples.
int DataLineCount(bool twoChannels);

// Data line i with the sample texts as read: entry i alone, or entries
// 2i-1 and 2i joined by the separator.
std::string RawDataLine(int i, const SampleTable& samples, bool twoChannels, std::string_view separator);

}  // namespace transfer
