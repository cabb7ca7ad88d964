// nicolet2081-view.exe: shows an export of the program like an
// oscilloscope, in its own window; with --svg, draws it into a file
// without any window. --svg, --help and --version write to the handles the
// program is given.
#include <string>
#include <vector>

#include "app/win32/viewer/viewer_window.h"
#include "viewer/viewer_program.h"

int main(int argc, char** argv) {
  return viewer::RunViewerProgram(std::vector<std::string>(argv + 1, argv + argc), app::win32::RunViewerWindow);
}
