// The export file on its own: nothing reaches the target before the file
// is complete, and devices are written in place.
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include "tests/support/folder_snapshot.h"
#endif
#include "tests/support/scratch_dir.h"
#include "transfer/export_file.h"
#include "transfer/transfer_error.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::ScratchDir;
using testing_support::WriteFileBytes;
using transfer::ExportFile;

TEST(ExportFile, TargetChangesOnlyAtCommitAndLinesEndInCrLfAcrossBlocks) {
  ScratchDir dir;
  WriteFileBytes(dir / "out.txt", "old");
  std::string expected;
  {
    ExportFile file(dir / "out.txt");
    for (int k = 0; k < 3000; ++k) {
      const std::string line(static_cast<std::size_t>(k % 200), static_cast<char>('a' + k % 26));
      file.WriteLine(line);
      expected += line + "\r\n";
    }
    EXPECT_EQ(ReadFileBytes(dir / "out.txt"), "old");
    EXPECT_EQ(dir.Entries().size(), 2u) << "the export grows beside the target";
    file.Commit();
  }
  EXPECT_EQ(ReadFileBytes(dir / "out.txt"), expected);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.txt"});
}

TEST(ExportFile, AnExportNeverCommittedLeavesNothingBehind) {
  ScratchDir dir;
  WriteFileBytes(dir / "out.txt", "old");
  {
    ExportFile file(dir / "out.txt");
    for (int k = 0; k < 20000; ++k) file.WriteLine("+0102");
  }
  {
    ExportFile file(dir / "new.txt");
    file.WriteLine("x");
  }
  EXPECT_EQ(ReadFileBytes(dir / "out.txt"), "old");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.txt"});
}

#ifndef _WIN32
// /dev/null and /dev/full: POSIX devices.
TEST(ExportFile, DevicesAreWrittenInPlaceNotReplaced) {
  {
    ExportFile file("/dev/null");
    file.WriteLine("nothing to keep");
    file.Commit();
  }
  struct stat info {};
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST(ExportFile, FullDeviceReportsTheSystemsOwnNumber) {
  try {
    ExportFile file("/dev/full");
    file.WriteLine("x");
    file.Commit();
    FAIL() << "writing to a full device succeeded";
  } catch (const transfer::FileError& error) {
    EXPECT_STREQ(error.what(), "Erreur E/S 28");  // ENOSPC
    EXPECT_EQ(error.Code(), 28);
  }
}
#endif  // !_WIN32

#ifndef _WIN32
// A run that fails after the check (a conversion error, a driver failure)
// ends with the export never committed: whatever the target, in place or
// replaced, it must be as it was, and nothing made by the check may stay.
struct UncommittedCase {
  const char* name;
  std::string (*prepare)(const std::filesystem::path& dir);
};

void PrintTo(const UncommittedCase& c, std::ostream* out) { *out << c.name; }

class UncommittedExport : public ::testing::TestWithParam<UncommittedCase> {};

TEST_P(UncommittedExport, LeavesTheTargetAndItsFolderAsTheyWere) {
  ScratchDir dir;
  const std::string target = GetParam().prepare(dir.Path());
  const auto before = testing_support::FolderSnapshot(dir.Path());
  {
    ExportFile file(target);
    for (int k = 0; k < 20000; ++k) file.WriteLine("+0102");
  }
  EXPECT_EQ(testing_support::FolderSnapshot(dir.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, UncommittedExport,
    ::testing::Values(
        UncommittedCase{"PlainFile",
                        [](const std::filesystem::path& d) {
                          WriteFileBytes((d / "out.txt").string(), "old");
                          return (d / "out.txt").string();
                        }},
        UncommittedCase{"NewName", [](const std::filesystem::path& d) { return (d / "new.txt").string(); }},
        UncommittedCase{"HardLinkedFileWrittenInPlace",
                        [](const std::filesystem::path& d) {
                          WriteFileBytes((d / "out.txt").string(), "old");
                          std::filesystem::create_hard_link(d / "out.txt", d / "other.txt");
                          return (d / "out.txt").string();
                        }},
        UncommittedCase{"DanglingLink",
                        [](const std::filesystem::path& d) {
                          std::filesystem::create_symlink("missing.txt", d / "out.txt");
                          return (d / "out.txt").string();
                        }},
        UncommittedCase{"LinkToAFile",
                        [](const std::filesystem::path& d) {
                          WriteFileBytes((d / "real.txt").string(), "old");
                          std::filesystem::create_symlink("real.txt", d / "out.txt");
                          return (d / "out.txt").string();
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExportFile, HardLinkedFileIsWrittenInPlaceSoEveryNameHoldsTheExport) {
  ScratchDir dir;
  WriteFileBytes(dir / "out.txt", std::string(100000, 'o'));
  std::filesystem::create_hard_link(dir / "out.txt", dir / "other.txt");
  {
    ExportFile file(dir / "out.txt");
    file.WriteLine("new");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"other.txt", "out.txt"})) << "no file is made beside it";
    file.Commit();
  }
  EXPECT_EQ(ReadFileBytes(dir / "other.txt"), "new\r\n") << "the old, longer contents were not cut";
  EXPECT_EQ(std::filesystem::hard_link_count(dir / "out.txt"), 2u);
}

#endif  // !_WIN32

}  // namespace
