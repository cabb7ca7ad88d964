#include "app/qt/viewer/window_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace app::qt {

namespace {

constexpr char kWindowProgram[] = "nicolet2081-view-qt";

// This program's own folder, from the kernel's link to its file.
std::string OwnFolder() {
  std::vector<char> path(4096);
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return ".";
  const std::string self(path.data(), static_cast<std::size_t>(length));
  const std::size_t slash = self.rfind('/');
  return slash == std::string::npos ? "." : self.substr(0, slash);
}

}  // namespace

int StartWindowProgram(const std::string& file) {
  const std::string window = OwnFolder() + "/" + kWindowProgram;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(kWindowProgram));
  // Qt takes "-style", "-platform" and the like as its own options: a file
  // whose name starts with '-' goes over as the same path with "./".
  const std::string path = file.starts_with('-') ? "./" + file : file;
  if (!path.empty()) argv.push_back(const_cast<char*>(path.c_str()));
  argv.push_back(nullptr);
  execv(window.c_str(), argv.data());
  const int code = errno;
  std::fprintf(stderr,
               "La fenêtre de la visionneuse (%s) ne peut pas démarrer : %s ; --svg SORTIE.svg dessine le fichier "
               "sans fenêtre.\n",
               window.c_str(), std::strerror(code));
  return 1;
}

}  // namespace app::qt
