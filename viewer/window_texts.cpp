/*
 * Builds the window's texts: its title, the file dialogs' filters, the sentence for a picture that
 * could not be written, and the status bar's file state.
 */
#include "viewer/window_texts.h"

namespace viewer {

namespace {

constexpr char kProgramName[] = "Visionneuse Nicolet 2081";

}  // namespace

std::string WindowTitle(const std::string& fileName) {
  // An empty name gives the program's name alone.
  return fileName.empty() ? kProgramName : fileName + " - " + kProgramName;
}

std::vector<FileFilter> OpenFilters() {
  return {{"Exports du Nicolet 2081", {"*.txt", "*.csv", "*.dat"}}, {"Tous les fichiers", {"*"}}};
}

FileFilter PngFilter() { return {"Images PNG", {"*.png"}}; }

FileFilter SvgFilter() { return {"Dessins SVG", {"*.svg"}}; }

std::string ExportFailure(const std::string& reason, const std::string& path) {
  // The sentence ends with its own full stop, after the path.
  return "L'image ne peut pas être écrite : " + reason + " : " + path + ".";
}

std::string FileStateText(const plot::ViewState* view, bool gone) {
  // A gone file outranks the equal-times notice; a null view gives empty text unless the file is
  // gone.
  if (gone) return kFileGone;
  if (view != nullptr && view->CurrentUnits() == plot::Units::kVoltsAndSeconds &&
      view->Shown().XIsLine(plot::Units::kVoltsAndSeconds))
    return kTimesAllEqual;
  return {};
}

}  // namespace viewer
