/*
 * Reads an export, lays it out at the fixed SVG size and writes the document through an ExportFile
 * that is committed only after the whole document was written. Every failure comes back as the
 * operator's sentence instead of an exception.
 */
#include "viewer/svg_export.h"

#include "plot/export_reader.h"
#include "plot/svg_writer.h"
#include "plot/view_state.h"
#include "transfer/export_file.h"
#include "transfer/file_system.h"
#include "transfer/transfer_error.h"
#include "viewer/window_texts.h"

namespace viewer {

std::string WriteSvgOfExport(const std::string& exportPath, const std::string& svgPath, char decimalMark) {
  const plot::ExportReading reading = plot::ReadExportFile(exportPath);
  // A refused export returns before any file is opened, so OUT keeps what it held.
  if (!reading.trace) return reading.refusal;
  const plot::ViewState view(*reading.trace);
  const std::string reason = WriteSvgOfLayout(plot::LayOut(view, kSvgWidth, kSvgHeight, decimalMark), svgPath);
  // An empty reason is passed on as success; any other reason gets the path through ExportFailure.
  return reason.empty() ? reason : ExportFailure(reason, svgPath);
}

std::string WritePictureFile(std::string_view bytes, const std::string& path) {
  try {
    transfer::ExportFile file(transfer::fs::OpenExportTarget(path));
    file.Write(bytes);
    file.Commit();
  } catch (const transfer::FileError& failure) {
    // Only FileError is caught; its message becomes the reason, and any other exception goes on to
    // the caller.
    return failure.what();
  }
  return {};
}

std::string WriteSvgOfLayout(const plot::PlotLayout& layout, const std::string& svgPath) {
  return WritePictureFile(plot::SvgDocument(layout), svgPath);
}

}  // namespace viewer
