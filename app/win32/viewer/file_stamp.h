// What tells one state of a file from another: which file the name stands
// for, its size and its last write. A transfer writes a temporary and
// renames it over the old export, so the name then stands for another file
// (another file index) even where the size and time come out the same.
#pragma once

#include <windows.h>

#include <string>

namespace app::win32 {

struct FileStamp {
  bool present = false;
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  DWORD sizeHigh = 0;
  DWORD sizeLow = 0;
  FILETIME written{};

  bool operator==(const FileStamp& other) const;
};

// The file at `path` (ANSI code page, as the core's file calls take it);
// absent when it cannot be opened at all. The look opens the file for no
// access and shares it fully, so that a rename over it is never refused.
FileStamp StampOf(const std::string& path);

}  // namespace app::win32
