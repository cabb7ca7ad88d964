// The viewer window's own words, the same in every window: its title, its
// menus, the file dialogs' filters and what the status bar says about the
// file it follows. The pointer's readout comes from plot::ViewState.
#pragma once

#include <string>
#include <vector>

#include "plot/view_state.h"

namespace viewer {

// "wave.txt - Visionneuse Nicolet 2081", or the program's name alone.
std::string WindowTitle(const std::string& fileName);

// Menu texts; '&' marks the letter that opens or runs the item.
inline constexpr char kFileMenu[] = "&Fichier";
inline constexpr char kOpenItem[] = "&Ouvrir…";
inline constexpr char kExportPngItem[] = "Exporter en &PNG…";
inline constexpr char kExportSvgItem[] = "Exporter en &SVG…";
inline constexpr char kQuitItem[] = "&Quitter";
inline constexpr char kViewMenu[] = "&Affichage";
inline constexpr char kWholeTraceItem[] = "&Toute la courbe";
inline constexpr char kRawUnitsItem[] = "Données &brutes";
// The keys those two items name beside them (window_keys.h).
inline constexpr char kWholeTraceKey[] = "Origine";
inline constexpr char kRawUnitsKey[] = "B";

struct FileFilter {
  std::string name;                   // "Exports du Nicolet 2081"
  std::vector<std::string> patterns;  // "*.txt"
};
// What Ouvrir… lists first, then every file.
std::vector<FileFilter> OpenFilters();
FileFilter PngFilter();
FileFilter SvgFilter();

// Before any file: how to open one.
inline constexpr char kNoFileYet[] = "Aucun fichier : Fichier > Ouvrir… choisit un export.";
// The file the window follows was removed and has not come back.
inline constexpr char kFileGone[] = "Fichier supprimé : la dernière image reste affichée.";
// The file was replaced, e.g. by a new transfer to the same name.
inline constexpr char kFileReloaded[] = "Fichier relu.";
// Every time of the file reads the same: the volts are drawn against the
// data line, as the horizontal axis's title says too.
inline constexpr char kTimesAllEqual[] =
    "Temps tous égaux (H-norm nul ou trop petit) : courbe tracée selon la ligne de données.";

// What the status bar says of the file shown (`view`: none when refused or
// none yet): that it is gone, or how it is drawn when not against its
// times; empty otherwise.
std::string FileStateText(const plot::ViewState* view, bool gone);

// A picture that could not be written: the reason, then the path. The
// reason is the file's error, or this when the picture itself could not be
// made.
inline constexpr char kPngNotMade[] = "l'image PNG n'a pas pu être faite";
std::string ExportFailure(const std::string& reason, const std::string& path);

}  // namespace viewer
