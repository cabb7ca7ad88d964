// nicolet2081-view on Linux: shows an export of the program like an
// oscilloscope, in the window program it starts in its place; with --svg,
// draws it into a file without any window. Nothing here loads Qt.
#include <string>
#include <vector>

#include "app/qt/viewer/window_program.h"
#include "viewer/viewer_program.h"

int main(int argc, char** argv) {
  return viewer::RunViewerProgram(std::vector<std::string>(argv + 1, argv + argc), app::qt::StartWindowProgram);
}
