// The export file on its own: nothing reaches the target before the file
// is complete, and devices are written in place.
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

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

}  // namespace
