/*
 * Walks a folder tree without following links and turns each entry into one line of text, keyed by
 * its path relative to the root, so that snapshots taken before and after an operation compare
 * with ==. WithContents rewrites the contents part of one such line, which lets a test build the
 * snapshot it expects from one it took.
 */
#include "tests/support/folder_snapshot.h"

#include <sys/stat.h>

#include <cstdio>

#include "tests/support/scratch_dir.h"

namespace testing_support {

namespace {

std::string ModeText(mode_t mode) {
  char text[8];
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
  // type: a regular file of mode 0100644 gives "0644", four digits and the terminator in an 8-byte
  // buffer.
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path& root, const std::string& exportBytes) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    struct stat info {};
    // lstat rather than stat, so that a link is described as a link and not as what it points at.
    lstat(path.c_str(), &info);
    std::string text;
    if (S_ISLNK(info.st_mode)) {
      text = "link -> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (S_ISDIR(info.st_mode)) {
      text = "folder " + ModeText(info.st_mode);
    } else if (S_ISFIFO(info.st_mode)) {
      text = "fifo";
    } else if (S_ISREG(info.st_mode)) {
      const std::string bytes = ReadFileBytes(path);
      text = "file " + ModeText(info.st_mode) + " uid " + std::to_string(info.st_uid) + " names " +
             std::to_string(info.st_nlink) + " | " +
             (!exportBytes.empty() && bytes == exportBytes ? "<export>" : bytes);
    } else {
      text = "other";
    }
    // Lexically: resolving would name a link after what it points at.
    entries[entry.path().lexically_relative(root).string()] = text;
  }
  return entries;
}

std::string WithContents(const std::string& description, const std::string& contents) {
  const auto bar = description.find(" | ");
  // Everything up to and including the first " | " is kept: "file 0644 uid 0 names 1 | old" with
  // "new" gives "file 0644 uid 0 names 1 | new". A description without a bar gets one added.
  return (bar == std::string::npos ? description + " | " : description.substr(0, bar + 3)) + contents;
}

}  // namespace testing_support
