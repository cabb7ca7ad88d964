// When a window reads its file again, the same in every window. Each
// window looks at its file when its toolkit says the file or its folder
// changed (or its name now stands for another file); what it then does is
// decided here, on the file's bytes alone: a time stamp can stay the same
// over a new file (a copy that keeps it, a coarse clock), and a touched
// file with the same bytes is no new picture.
#pragma once

#include <optional>
#include <string>

namespace viewer {

enum class FileNews {
  kNothing,    // the picture stays as it is
  kFirst,      // a newly opened file: show what it holds
  kReplaced,   // other bytes than the picture's: show them, "Fichier relu."
  kGone,       // the file is no longer there: the picture stays, "Fichier supprimé…"
  kBack,       // back with the picture's very bytes: the notice goes, the view stays
};

// The news after which the window reads and draws the bytes looked at; after
// any other it only shows the file's state again (window_texts.h).
inline bool IsNewPicture(FileNews news) { return news == FileNews::kFirst || news == FileNews::kReplaced; }

class ReloadRule {
 public:
  // A file newly opened: whatever its first look finds is shown.
  void Restart();

  // The file as it reads now: its bytes, or nothing when it is not there
  // (or cannot be read). Remembers what is shown from then on.
  FileNews Look(const std::optional<std::string>& bytes);

  // Whether the file was found gone at the last look, its picture kept.
  bool Gone() const { return gone_; }

 private:
  bool showing_ = false;
  std::optional<std::string> shown_;  // nothing: what is shown is why the file could not be read
  bool gone_ = false;
};

}  // namespace viewer
