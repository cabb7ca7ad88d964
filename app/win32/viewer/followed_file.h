// The file a window shows, looked at on a timer for a new version. A
// transfer writes a temporary file and renames it over the old one: the
// name then stands for another file (another file index) even where the
// size and the time come out the same. A look that finds the file changed
// only asks for its bytes; whether the picture changes is the reload
// rule's (viewer/reload_rule.h).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace app::win32 {

// How often the window looks: a replaced export shows within half a
// second, and a look costs one open without access.
inline constexpr UINT kFollowMilliseconds = 500;

class FollowedFile {
 public:
  // Follows `path` (ANSI code page, as the core's file calls take it) from
  // now on, in place of any other file.
  void Follow(const std::string& path);
  const std::string& Path() const { return path_; }

  // Whether the file looks other than at the last look: another file under
  // the name, another size or last write, come or gone.
  bool Touched();

  // The file's bytes; nothing when it is not there or cannot be read. Read
  // sharing the file fully, so that a rename over it is never refused.
  std::optional<std::string> Bytes() const;

 private:
  struct Stamp {
    bool present = false;
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    DWORD sizeHigh = 0;
    DWORD sizeLow = 0;
    DWORD writtenHigh = 0;
    DWORD writtenLow = 0;
    bool operator==(const Stamp&) const = default;
  };
  // The look opens the file for no access and shares it fully.
  Stamp StampNow() const;

  std::string path_;
  Stamp stamp_;
};

}  // namespace app::win32
