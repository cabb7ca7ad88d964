#include "transfer/export_file.h"

namespace transfer {

namespace {
// Output is held in memory and written in blocks of about this size.
constexpr std::size_t kBlockSize = 64 * 1024;
}  // namespace

ExportFile::ExportFile(const std::string& targetPath)
    : target_(fs::CheckExportTarget(targetPath)),
      file_(fs::CreateTempFileBeside(target_)),
      cleanupAtProgramEnd_([this] { Discard(); }) {
  pending_.reserve(kBlockSize + 256);
}

ExportFile::~ExportFile() { Discard(); }

void ExportFile::WriteLine(std::string_view text) {
  pending_.append(text);
  pending_.append("\r\n");
  if (pending_.size() >= kBlockSize) Flush();
}

void ExportFile::Flush() {
  fs::WriteBytes(file_, pending_.data(), pending_.size());
  pending_.clear();
}

void ExportFile::Commit() {
  Flush();
  fs::CloseFile(file_);
  fs::ReplaceTarget(file_, target_);
  file_.path.clear();  // it is the target's now
}

void ExportFile::Discard() noexcept { fs::DiscardTempFile(file_); }

}  // namespace transfer
