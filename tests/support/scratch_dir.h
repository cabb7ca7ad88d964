// A fresh folder per test, removed afterwards, and small file helpers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // Names of the entries in the folder, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::filesystem::path path_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// The file split at CR LF; the text after the last CR LF (none in a good
// export) is returned as a last element only when it is not empty.
std::vector<std::string> SplitCrLfLines(const std::string& bytes);
// Plain text lines (LF), as the simulator's call log is written.
std::vector<std::string> ReadTextLines(const std::string& path);

}  // namespace testing_support
