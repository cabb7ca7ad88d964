// The export file of one transfer. A plain file is written to a temporary
// file beside it, which takes its place only once complete; any other
// target (a device, a pipe, a file with several names, a file in a folder
// that takes no new file) is written in place, in one go, once the whole
// export is built. Either way a failed run never touches the target.
#pragma once

#include <string>
#include <string_view>

#include "gpib/program_end.h"
#include "transfer/file_system.h"

namespace transfer {

class ExportFile {
 public:
  // Takes over a target that fs::OpenExportTarget or fs::OpenStandardOutput
  // has checked.
  explicit ExportFile(fs::ExportTarget target);
  ~ExportFile();
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  // The one line writer: the text, then CR LF.
  void WriteLine(std::string_view text);

  // The bytes as they are, for a file made of other lines than the export's.
  void Write(std::string_view bytes);

  // Writes out what is still held and puts the export in place: by rename,
  // or, when there is nothing to rename or the rename is refused, through
  // the target's own handle.
  void Commit();

  // Removes the unfinished export; the target stays as it was.
  void Discard() noexcept;

 private:
  bool Replacing() const { return target_.replacement.handle != fs::kNoHandle; }
  void Flush();

  fs::ExportTarget target_;
  std::string pending_;
  // The program may end from inside a transfer (a driver failure), where
  // this object's destructor would not run.
  gpib::EndOfProgramCleanup cleanupAtProgramEnd_;
};

}  // namespace transfer
