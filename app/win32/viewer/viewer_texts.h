// What the viewer's window says, in the program's French.
#pragma once

namespace app::win32 {

inline constexpr char kViewerCaption[] = "Visionneuse Nicolet 2081";
inline constexpr char kNoFileYet[] = "Aucun fichier : Fichier > Ouvrir… choisit un export du Nicolet 2081.";
inline constexpr char kFileGone[] = "Le fichier n'existe plus : l'image est celle de sa dernière lecture.";
inline constexpr char kExportFilter[] = "Exports du Nicolet 2081 (*.txt)|*.txt|Tous les fichiers (*.*)|*.*";
inline constexpr char kPngFilter[] = "Image PNG (*.png)|*.png";
inline constexpr char kSvgFilter[] = "Dessin SVG (*.svg)|*.svg";
inline constexpr char kPngFailed[] = "L'image PNG n'a pas pu être faite.";

}  // namespace app::win32
