// Targets that Windows names or guards its own way, through the real
// executable on the simulated instrument: a drive-relative name, the NUL
// device, a file another program holds open, a file with two names, a
// folder, standard output. Where the export's bytes went, and that nothing
// else changed or appeared.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "tests/support/cli_run.h"
#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/simulator.h"

namespace {

namespace stdfs = std::filesystem;
using testing_support::ExpectedTransferCalls;
using testing_support::ProcessResult;
using testing_support::ProcessSetup;
using testing_support::ReadFileBytes;
using testing_support::RunProcess;
using testing_support::ScratchDir;
using testing_support::SimulatorSettings;
using testing_support::WriteFileBytes;

// What the export looks like, from a run into a plain new file.
const std::string& ExportBytes() { return testing_support::ReferenceRawExport(CLI_PATH, {{"LC_ALL", "C"}}); }

// Standard output comes back from RunProcess as text, CR LF read as LF.
std::string AsText(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' || i + 1 == bytes.size() || bytes[i + 1] != '\n') text.push_back(bytes[i]);
  }
  return text;
}

// Every entry under `root`: a folder as "<folder>", a file as its bytes, or
// "<export>" when it holds the export.
std::map<std::string, std::string> Snapshot(const stdfs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : stdfs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).generic_string();
    const std::string bytes = entry.is_directory() ? "<folder>" : ReadFileBytes(entry.path().string());
    entries[name] = bytes == ExportBytes() ? "<export>" : bytes;
  }
  return entries;
}

// Whether the system opens `name` in the current folder as a device rather
// than as a file: Wine and Windows before 11 do so for "nul.txt".
bool OpensAsDevice(const std::string& name) {
  HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool device = GetFileType(handle) == FILE_TYPE_CHAR;
  CloseHandle(handle);
  return device;
}

struct TargetCase {
  const char* name;
  // Makes the case's files in `root`, the program's current folder; returns
  // OUTPUT as given to the program.
  std::string (*prepare)(const stdfs::path& root);
  // Names under `root` that hold the export afterwards; nothing else changes.
  std::vector<std::string> holdingExport;
  bool toStandardOutput = false;
  int exitCode = 0;
  const char* message = "";         // the operator's message, for a failed run
  bool heldOpen = false;            // the first name is held open by this process meanwhile
  bool onlyWhereADevice = false;    // OUTPUT names a device on some systems only
};

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }

const TargetCase kCases[] = {
    {"DriveRelativeName",
     [](const stdfs::path& root) {
       WriteFileBytes((root / "drive.txt").string(), "old");
       // "C:drive.txt": the current folder of that drive, here `root`.
       return root.root_name().string() + "drive.txt";
     },
     {"drive.txt"}},
    {"DashIsStandardOutput", [](const stdfs::path&) { return std::string("-"); }, {}, true},
    {"NulDevice", [](const stdfs::path&) { return std::string("NUL"); }, {}},
    {"NulDeviceWithAnExtension", [](const stdfs::path&) { return std::string("nul.txt"); }, {}, false, 0, "", false,
     true},
    {"FileHeldOpenByAnotherProgram",
     [](const stdfs::path& root) {
       WriteFileBytes((root / "held.txt").string(), "old");
       return std::string("held.txt");
     },
     {"held.txt"}, false, 0, "", true},
    {"FileWithTwoNames",
     [](const stdfs::path& root) {
       stdfs::create_directory(root / "a");
       stdfs::create_directory(root / "b");
       WriteFileBytes((root / "a/wave.txt").string(), "old");
       stdfs::create_hard_link(root / "a/wave.txt", root / "b/other.txt");
       return (root / "a/wave.txt").string();
     },
     {"a/wave.txt", "b/other.txt"}},
    {"FolderIsRefused",
     [](const stdfs::path& root) {
       stdfs::create_directory(root / "folder");
       return std::string("folder");
     },
     {}, false, 1, "Accès au fichier refusé.\n"},
};

class ExportTargetWin32 : public ::testing::TestWithParam<TargetCase> {
 protected:
  ExportTargetWin32() : sim(logs / "sim.log") {}

  ScratchDir dir;
  ScratchDir logs;
  SimulatorSettings sim;
};

TEST_P(ExportTargetWin32, BytesGoWhereTheNameLeadsAndNothingElseChanges) {
  const TargetCase& c = GetParam();
  ASSERT_FALSE(ExportBytes().empty()) << "the reference run failed";
  const stdfs::path root = dir.Path();
  const std::string output = c.prepare(root);
  if (c.onlyWhereADevice) {
    const stdfs::path here = stdfs::current_path();
    stdfs::current_path(root);
    const bool device = OpensAsDevice(output);
    stdfs::current_path(here);
    if (!device) GTEST_SKIP() << output << " names a plain file on this system";
  }

  const auto before = Snapshot(root);
  HANDLE held = INVALID_HANDLE_VALUE;
  if (c.heldOpen) {
    // Shared for reading and writing, not for deleting, as an editor or a
    // logger may hold it: the file cannot be replaced meanwhile.
    held = CreateFileA((root / c.holdingExport.front()).string().c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
  }
  ProcessSetup setup;
  setup.environment = {{"LC_ALL", "C"}};
  setup.workingDirectory = root.string();
  const ProcessResult result = RunProcess({CLI_PATH, "-r", output}, setup);
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);

  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  testing_support::ExpectCliReport(result.err, c.message, output);
  EXPECT_EQ(result.out, c.toStandardOutput ? AsText(ExportBytes()) : std::string());

  auto expected = before;
  for (const std::string& name : c.holdingExport) expected[name] = "<export>";
  EXPECT_EQ(Snapshot(root), expected);

  if (c.exitCode == 0) {
    EXPECT_EQ(sim.Calls(), ExpectedTransferCalls());
  } else {
    EXPECT_TRUE(sim.Log().empty()) << "refused before the driver was loaded";
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, ExportTargetWin32, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
