// What a folder holds, down to the kind of every entry, for tests that must
// show that nothing but the expected changed.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace testing_support {

// Every entry under `root`, links not followed, by its path relative to
// `root`: its kind, what a link says, a file's permissions, owner, number of
// names and, after " | ", its contents ("<export>" when they equal
// `exportBytes`).
std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path& root,
                                                  const std::string& exportBytes = {});

// A file's description from the snapshot with other contents.
std::string WithContents(const std::string& description, const std::string& contents);

}  // namespace testing_support
