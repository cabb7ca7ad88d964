// Until the native window is built, the Windows program says so in a
// message box and draws only with --svg.
#include <windows.h>

#include "viewer/win32/viewer_window.h"

namespace viewer {

int RunViewerWindow(const std::string&) {
  MessageBoxW(nullptr,
              L"La fenêtre du visualiseur n'est pas encore disponible sous Windows ; "
              L"nicolet2081-view --svg SORTIE.svg FICHIER dessine le fichier sans fenêtre.",
              L"Nicolet 2081", MB_OK | MB_ICONINFORMATION);
  return 1;
}

}  // namespace viewer
