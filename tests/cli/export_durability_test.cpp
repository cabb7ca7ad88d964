// A successful export is on the disk before the program says so: seen from
// the calls the real executable makes (a recorder preloaded into it logs its
// writes, syncs and renames), and from how it ends when a sync fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/simulator.h"

namespace {

using testing_support::ExpectedTransferCalls;
using testing_support::ProcessResult;
using testing_support::ReadFileBytes;
using testing_support::ReadTextLines;
using testing_support::RunProcess;
using testing_support::ScratchDir;
using testing_support::SimulatorSettings;
using testing_support::WriteFileBytes;

constexpr char kOld[] = "the previous export\r\n";

class Durability : public ::testing::Test {
 protected:
  Durability() : sim(logs / "sim.log"), folder(std::filesystem::canonical(dir.Path()).string()) {}

  // The command line with the recorder preloaded; `settings` are the
  // recorder's own.
  ProcessResult Run(const std::string& output, const std::map<std::string, std::optional<std::string>>& settings = {}) {
    std::map<std::string, std::optional<std::string>> environment = settings;
    environment["LD_LIBRARY_PATH"] = SIM_DIR;
    environment["LC_ALL"] = "C";
    environment["LD_PRELOAD"] = RECORDER_PATH;
    environment["NICOLET_RECORDER_LOG"] = logs / "calls.log";
    // A build with AddressSanitizer wants its runtime first of all
    // libraries; the recorder comes before it here, harmlessly.
    const char* asan = std::getenv("ASAN_OPTIONS");
    environment["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
    return RunProcess({CLI_PATH, "-r", output}, environment);
  }

  std::vector<std::string> RecordedCalls() const { return ReadTextLines(logs / "calls.log"); }

  // The recorded calls that concern the export's folder, with the folder
  // and the temporary file named by their part, and a run of writes to one
  // file told once.
  std::vector<std::string> CallsInTheFolder() const {
    std::vector<std::string> calls;
    std::string temporary;
    for (std::string line : RecordedCalls()) {
      if (line.find(folder) == std::string::npos) continue;
      const auto tempAt = line.find(folder + "/.nicolet2081-");
      if (tempAt != std::string::npos && temporary.empty())
        temporary = line.substr(tempAt, line.find(' ', tempAt) - tempAt);
      for (const auto& [name, part] :
           {std::pair{temporary, std::string("<temporary>")}, std::pair{folder, std::string("<folder>")}}) {
        if (name.empty()) continue;
        for (auto at = line.find(name); at != std::string::npos; at = line.find(name, at + part.size()))
          line.replace(at, name.size(), part);
      }
      if (calls.empty() || calls.back() != line) calls.push_back(line);
    }
    return calls;
  }

  ScratchDir dir;
  ScratchDir logs;
  SimulatorSettings sim;
  std::string folder;  // dir, as the program names it once links are resolved
};

TEST_F(Durability, AReplacedFileIsSyncedThenRenamedThenItsFolderSynced) {
  WriteFileBytes(dir / "wave.txt", kOld);
  const ProcessResult result = Run(dir / "wave.txt");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(CallsInTheFolder(), (std::vector<std::string>{"write <temporary>", "fsync <temporary>",
                                                          "rename <temporary> <folder>/wave.txt", "fsync <folder>"}));
}

TEST_F(Durability, AFileWrittenInPlaceIsSyncedAfterItsLastWrite) {
  WriteFileBytes(dir / "wave.txt", kOld);
  std::filesystem::create_hard_link(dir / "wave.txt", dir / "other.txt");
  const ProcessResult result = Run(dir / "wave.txt");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(CallsInTheFolder(), (std::vector<std::string>{"write <folder>/wave.txt", "fsync <folder>/wave.txt"}));
}

TEST_F(Durability, AReplacementWhoseRenameIsRefusedIsCopiedInPlaceThenSynced) {
  WriteFileBytes(dir / "wave.txt", kOld);
  const ProcessResult result = Run(dir / "wave.txt", {{"NICOLET_RECORDER_FAIL_RENAME", std::to_string(EPERM)}});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(CallsInTheFolder(), (std::vector<std::string>{"write <temporary>", "fsync <temporary>",
                                                          "rename <temporary> <folder>/wave.txt failed",
                                                          "write <folder>/wave.txt", "fsync <folder>/wave.txt"}));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"wave.txt"});
  EXPECT_EQ(ReadFileBytes(dir / "wave.txt").size(), 4096u * 7 + (12 + 12 + 17 + 12 + 12 + 14 + 14) + 7 * 2);
}

// Nothing there holds a file of the program's to sync.
TEST_F(Durability, DevicesAndStandardOutputAreNotSynced) {
  for (const char* output : {"/dev/null", "-"}) {
    SCOPED_TRACE(output);
    std::filesystem::remove(logs / "calls.log");
    const ProcessResult result = Run(output);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto calls = RecordedCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "loaded");
    for (std::size_t k = 1; k < calls.size(); ++k) EXPECT_EQ(calls[k].rfind("write ", 0), 0u) << calls[k];
  }
}

struct FailedSyncCase {
  const char* name;
  bool inPlace;          // the target has a second name, so it is written in place
  std::string failSync;  // errno[:file|:folder]
  std::string message;   // the run's two lines; empty: the run succeeds
  bool oldFileKept;
};

void PrintTo(const FailedSyncCase& c, std::ostream* out) { *out << c.name; }

class FailedSync : public Durability, public ::testing::WithParamInterface<FailedSyncCase> {};

TEST_P(FailedSync, IsAFileErrorAndTheOldFileStaysWhereItStillCan) {
  const FailedSyncCase& c = GetParam();
  WriteFileBytes(dir / "wave.txt", kOld);
  if (c.inPlace) std::filesystem::create_hard_link(dir / "wave.txt", dir / "other.txt");
  const std::string target = dir / "wave.txt";
  const ProcessResult result = Run(target, {{"NICOLET_RECORDER_FAIL_SYNC", c.failSync}});
  bool failedSyncSeen = false;
  for (const auto& call : RecordedCalls())
    failedSyncSeen |= call.rfind("fsync ", 0) == 0 && call.find(" failed") != std::string::npos;
  EXPECT_TRUE(failedSyncSeen) << "no sync was made to fail";
  if (c.message.empty()) {
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_EQ(result.exitCode, 1);
    std::string expected = c.message;
    expected.replace(expected.find("PATH"), 4, target);
    EXPECT_EQ(result.err, expected);
  }
  if (c.oldFileKept) {
    EXPECT_EQ(ReadFileBytes(target), kOld);
  }
  EXPECT_EQ(dir.Entries(),
            c.inPlace ? (std::vector<std::string>{"other.txt", "wave.txt"}) : std::vector<std::string>{"wave.txt"})
      << "no temporary file may remain";
  EXPECT_EQ(sim.Calls(), ExpectedTransferCalls()) << "the instrument is released as after any file error";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedSync,
    ::testing::Values(FailedSyncCase{"TemporaryFileIo", false, std::to_string(EIO) + ":file",
                                     "Erreur E/S 5.\nnicolet2081-cli: PATH: Input/output error\n", true},
                      FailedSyncCase{"TemporaryFileDiskFull", false, std::to_string(ENOSPC) + ":file",
                                     "Disque plein.\nnicolet2081-cli: PATH: No space left on device\n", true},
                      FailedSyncCase{"TemporaryFileQuota", false, std::to_string(EDQUOT) + ":file",
                                     "Disque plein.\nnicolet2081-cli: PATH: Disk quota exceeded\n", true},
                      // The rename is done and cannot be taken back; the run still must
                      // not say that the export is safe.
                      FailedSyncCase{"FolderIo", false, std::to_string(EIO) + ":folder",
                                     "Erreur E/S 5.\nnicolet2081-cli: PATH: Input/output error\n", false},
                      // A file system that does not sync folders says so; nothing better
                      // can be had there.
                      FailedSyncCase{"FolderNotSupported", false, std::to_string(EINVAL) + ":folder", "", false},
                      FailedSyncCase{"InPlaceIo", true, std::to_string(EIO) + ":file",
                                     "Erreur E/S 5.\nnicolet2081-cli: PATH: Input/output error\n", false},
                      FailedSyncCase{"InPlaceNotSupported", true, std::to_string(EINVAL) + ":file", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
