#include "viewer/svg_export.h"

#include "plot/export_reader.h"
#include "plot/plot_layout.h"
#include "plot/svg_writer.h"
#include "plot/view_state.h"
#include "transfer/export_file.h"
#include "transfer/file_system.h"
#include "transfer/transfer_error.h"

namespace viewer {

std::string WriteSvgOfExport(const std::string& exportPath, const std::string& svgPath, char decimalMark) {
  const plot::ExportReading reading = plot::ReadExportFile(exportPath);
  if (!reading.trace) return reading.refusal;
  const plot::ViewState view(*reading.trace);
  return WriteSvgOfLayout(plot::LayOut(view, kSvgWidth, kSvgHeight, decimalMark), svgPath);
}

std::string WriteSvgOfLayout(const plot::PlotLayout& layout, const std::string& svgPath) {
  const std::string svg = plot::SvgDocument(layout);
  try {
    transfer::ExportFile file(transfer::fs::OpenExportTarget(svgPath));
    file.Write(svg);
    file.Commit();
  } catch (const transfer::FileError& failure) {
    return std::string(failure.what()) + " : " + svgPath + ".";
  }
  return {};
}

}  // namespace viewer
