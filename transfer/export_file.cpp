#include "transfer/export_file.h"

namespace transfer {

namespace {
// A replacement file is written in blocks of about this size.
constexpr std::size_t kBlockSize = 64 * 1024;
}  // namespace

ExportFile::ExportFile(fs::ExportTarget target)
    : target_(std::move(target)), cleanupAtProgramEnd_([this] { Discard(); }) {
  pending_.reserve(kBlockSize + 256);
}

ExportFile::~ExportFile() { Discard(); }

void ExportFile::WriteLine(std::string_view text) {
  pending_.append(text);
  Write("\r\n");
}

void ExportFile::Write(std::string_view bytes) {
  pending_.append(bytes);
  // In place, everything stays in memory until Commit: a conversion error
  // half-way must not have cut the target.
  if (Replacing() && pending_.size() >= kBlockSize) Flush();
}

void ExportFile::Flush() {
  fs::WriteReplacement(target_, pending_.data(), pending_.size());
  pending_.clear();
}

void ExportFile::Commit() {
  if (Replacing()) {
    Flush();
    // A sticky folder or a file system without rename refuses only now:
    // the export is complete, so it goes in through the kept handle.
    if (!fs::ReplaceTarget(target_)) fs::CopyReplacementInPlace(target_);
  } else {
    fs::WriteInPlace(target_, pending_.data(), pending_.size());
    pending_.clear();
  }
  fs::CloseTarget(target_);
}

void ExportFile::Discard() noexcept { fs::DiscardExport(target_); }

}  // namespace transfer
