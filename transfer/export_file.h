// The export file of one transfer. It is written to a temporary file beside
// the target and takes the target's place only once it is complete, so a
// failed run never costs the operator an existing file.
#pragma once

#include <string>
#include <string_view>

#include "gpib/program_end.h"
#include "transfer/file_system.h"

namespace transfer {

class ExportFile {
 public:
  // Fails at once, with the operator's message, when the target cannot be
  // written.
  explicit ExportFile(const std::string& targetPath);
  ~ExportFile();
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  // The one line writer: the text, then CR LF.
  void WriteLine(std::string_view text);

  // Writes out what is still held, closes, and puts the file in place.
  void Commit();

  // Removes the unfinished file; the target stays as it was.
  void Discard() noexcept;

 private:
  void Flush();

  fs::ExportTarget target_;
  fs::TempFile file_;
  std::string pending_;
  // The program may end from inside a transfer (a driver failure), where
  // this object's destructor would not run.
  gpib::EndOfProgramCleanup cleanupAtProgramEnd_;
};

}  // namespace transfer
