// Reads any export the program writes, raw or scaled, one or two channels,
// with any separator and either decimal mark, all told from the file itself.
// A file that is not such an export is refused with one French sentence that
// names the line at fault; a refused file gives no trace at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plot/trace.h"

namespace plot {

struct ExportReading {
  std::optional<Trace> trace;  // set when the file was read
  std::string refusal;         // otherwise: why, as one sentence with its full stop
};

// The file's bytes; `title` is what the trace shows as its title.
ExportReading ReadExport(std::string_view bytes, const std::string& title);

// The file at `path`; the title is its name without folders.
ExportReading ReadExportFile(const std::string& path);

}  // namespace plot
