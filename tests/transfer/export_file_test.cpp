// The export file on its own: nothing reaches the target before the file
// is complete, and devices are written in place.
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>

#include <cerrno>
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
using transfer::fs::OpenExportTarget;

TEST(ExportFile, TargetChangesOnlyAtCommitAndLinesEndInCrLfAcrossBlocks) {
  ScratchDir dir;
  WriteFileBytes(dir / "out.txt", "old");
  std::string expected;
  {
    ExportFile file(OpenExportTarget(dir / "out.txt"));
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
    ExportFile file(OpenExportTarget(dir / "out.txt"));
    for (int k = 0; k < 20000; ++k) file.WriteLine("+0102");
  }
  {
    ExportFile file(OpenExportTarget(dir / "new.txt"));
    file.WriteLine("x");
  }
  EXPECT_EQ(ReadFileBytes(dir / "out.txt"), "old");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.txt"});
}

// The finished replacement may not take the target's name (here: a folder
// now stands at that name; on Windows, another program holds the target
// without sharing its deletion), so it is to be copied in; meanwhile
// something cut it short. The target must not take a shortened export.
TEST(ExportFile, AReplacementCutShortBeforeItIsCopiedInLeavesTheTargetAsItWas) {
  ScratchDir dir;
  WriteFileBytes(dir / "out.txt", "old");
  transfer::fs::ExportTarget target = OpenExportTarget(dir / "out.txt");
  const std::string bytes(100000, 'n');
  transfer::fs::WriteReplacement(target, bytes.data(), bytes.size());
#ifdef _WIN32
  HANDLE holder = CreateFileA((dir / "out.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const std::string kept = dir / "out.txt";
#else
  std::filesystem::rename(dir / "out.txt", dir / "kept.txt");
  std::filesystem::create_directory(dir / "out.txt");
  WriteFileBytes(dir / "out.txt/inside", "x");
  const std::string kept = dir / "kept.txt";
#endif
  ASSERT_FALSE(transfer::fs::ReplaceTarget(target));
  std::filesystem::resize_file(target.replacement.path, 4096);
  try {
    transfer::fs::CopyReplacementInPlace(target);
    ADD_FAILURE() << "a shortened export was copied in";
  } catch (const transfer::FileError& error) {
    EXPECT_STREQ(error.what(), "Lecture au delà de la fin de fichier");
  }
  transfer::fs::DiscardExport(target);
#ifdef _WIN32
  CloseHandle(holder);
#endif
  EXPECT_EQ(ReadFileBytes(kept), "old");
#ifdef _WIN32
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.txt"}) << "the replacement is removed";
#else
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"kept.txt", "out.txt"})) << "the replacement is removed";
#endif
}

#ifdef _WIN32
// Another program holds the target without sharing its deletion: the
// export cannot take its name and goes in through the kept handle, cut
// first, then written out to the disk.
TEST(ExportFile, HeldTargetGetsTheWholeExportThroughTheKeptHandle) {
  ScratchDir dir;
  WriteFileBytes(dir / "out.txt", std::string(200000, 'o'));
  HANDLE holder = CreateFileA((dir / "out.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  std::string expected;
  {
    ExportFile file(OpenExportTarget(dir / "out.txt"));
    for (int k = 0; k < 5000; ++k) {
      file.WriteLine("+0102");
      expected += "+0102\r\n";
    }
    file.Commit();
  }
  CloseHandle(holder);
  EXPECT_EQ(ReadFileBytes(dir / "out.txt"), expected);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.txt"});
}
#endif

// The system's number of a failed file call, matched to the operator's
// message by meaning; the number itself is kept for the line that gives the
// system's own words.
struct SystemErrorCase {
  int systemError;
  const char* message;
};

void PrintTo(const SystemErrorCase& c, std::ostream* out) { *out << c.systemError; }

class SystemError : public ::testing::TestWithParam<SystemErrorCase> {};

TEST_P(SystemError, GivesTheOperatorsMessageAndKeepsTheNumber) {
  const transfer::FileError error = transfer::fs::FileErrorOf(GetParam().systemError);
  EXPECT_STREQ(error.what(), GetParam().message);
  EXPECT_EQ(error.Code(), GetParam().systemError);
}

INSTANTIATE_TEST_SUITE_P(Table, SystemError,
                         ::testing::Values(
#ifdef _WIN32
                             SystemErrorCase{ERROR_DISK_FULL, "Disque plein"},
                             SystemErrorCase{ERROR_HANDLE_DISK_FULL, "Disque plein"},
                             SystemErrorCase{ERROR_PATH_NOT_FOUND, "Nom de fichier incorrect"},
                             SystemErrorCase{ERROR_ACCESS_DENIED, "Accès au fichier refusé"},
                             SystemErrorCase{ERROR_SHARING_VIOLATION, "Erreur E/S 32"}
#else
                             SystemErrorCase{ENOSPC, "Disque plein"}, SystemErrorCase{EDQUOT, "Disque plein"},
                             SystemErrorCase{ENOENT, "Nom de fichier incorrect"},
                             SystemErrorCase{EACCES, "Accès au fichier refusé"},
                             SystemErrorCase{EIO, "Erreur E/S 5"}, SystemErrorCase{EFBIG, "Erreur E/S 27"}
#endif
                             ));

#ifndef _WIN32
// /dev/null and /dev/full: POSIX devices.
TEST(ExportFile, DevicesAreWrittenInPlaceNotReplaced) {
  {
    ExportFile file(OpenExportTarget("/dev/null"));
    file.WriteLine("nothing to keep");
    file.Commit();
  }
  struct stat info {};
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST(ExportFile, FullDeviceIsReportedAsAFullDiskWithTheSystemsNumber) {
  try {
    ExportFile file(OpenExportTarget("/dev/full"));
    file.WriteLine("x");
    file.Commit();
    FAIL() << "writing to a full device succeeded";
  } catch (const transfer::FileError& error) {
    EXPECT_STREQ(error.what(), "Disque plein");
    EXPECT_EQ(error.Code(), ENOSPC);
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
    ExportFile file(OpenExportTarget(target));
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
    ExportFile file(OpenExportTarget(dir / "out.txt"));
    file.WriteLine("new");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"other.txt", "out.txt"})) << "no file is made beside it";
    file.Commit();
  }
  EXPECT_EQ(ReadFileBytes(dir / "other.txt"), "new\r\n") << "the old, longer contents were not cut";
  EXPECT_EQ(std::filesystem::hard_link_count(dir / "out.txt"), 2u);
}

#endif  // !_WIN32

}  // namespace
