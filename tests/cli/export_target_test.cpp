// Every kind of target an operator can name, through the real executable on
// the simulated instrument: where the export's bytes went, that no link or
// special file was replaced, that nothing else appeared, and how it ended.
#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <thread>

#include "tests/support/folder_snapshot.h"
#include "tests/support/cli_run.h"
#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/simulator.h"

namespace {

namespace stdfs = std::filesystem;
using testing_support::ExpectedTransferCalls;
using testing_support::FolderSnapshot;
using testing_support::WithContents;
using testing_support::ProcessResult;
using testing_support::ProcessSetup;
using testing_support::ReadFileBytes;
using testing_support::RunProcess;
using testing_support::ScratchDir;
using testing_support::SimulatorSettings;
using testing_support::WriteFileBytes;

// What the export looks like, from a run into a plain new file.
const std::string& ExportBytes() {
  // Every check below compares against this one reference, so an empty result fails each case at
  // its first assertion rather than letting stray empty outputs pass.
  return testing_support::ReferenceRawExport(CLI_PATH, {{"LD_LIBRARY_PATH", SIM_DIR}, {"LC_ALL", "C"}});
}

// Where the export must appear outside the folder: kStandardOutput means the program's output
// pipe, kFifoReader means the bytes the FifoReader drained, and kNone means neither may carry the
// export.
enum class Sink { kNone, kStandardOutput, kFifoReader };

struct TargetCase {
  const char* name;
  // Makes the case's files in `root`; returns OUTPUT as given to the program.
  std::string (*prepare)(const stdfs::path& root);
  // Names under `root` that hold the export afterwards, and nothing else changed.
  std::vector<std::string> holdingExport;
  Sink sink = Sink::kNone;
  int exitCode = 0;
  const char* message = "";
  // Such a case is skipped unless the test runs as root; the program is then copied out and
  // started through setpriv as nobody.
  bool asUnprivilegedUser = false;  // run as nobody, for what root may always do
  // When true, the simulator's calls must match a full transfer and its log must end with
  // "unload"; when false, its log must stay empty.
  bool instrumentUsed = true;       // false: refused before the driver was loaded
  // Checked with stat after the run to still be a character device, so a replaced device is caught
  // even though it lies outside the snapshot.
  const char* device = nullptr;     // a device outside `root` that must stay one
};

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }

// The target is stored as given, so a relative target such as "../b/real.txt" resolves from the
// link's own folder, not from the current one.
void Link(const std::string& target, const stdfs::path& link) { stdfs::create_symlink(target, link); }

// Permissions are set explicitly so the umask cannot change them; the returned path lets callers
// chain a file name onto it.
stdfs::path Folder(const stdfs::path& root, const char* name, stdfs::perms perms = stdfs::perms(0755)) {
  stdfs::create_directory(root / name);
  stdfs::permissions(root / name, perms);
  return root / name;
}

// The file is owned by whoever runs the test; only the cases run as nobody need root, so there it
// is truly another user's file, and chmod fixes the mode whatever the umask.
void OwnedByRoot(const stdfs::path& file, const std::string& bytes, mode_t mode) {
  WriteFileBytes(file.string(), bytes);
  chmod(file.c_str(), mode);
}

// Positional initialization in field order; e.g. the refused FIFO case lists kNone, exit code 1,
// its message, not unprivileged, and instrument not used.
const TargetCase kCases[] = {
    {"PlainFile",
     [](const stdfs::path& root) {
       WriteFileBytes(root / "wave.txt", "old");
       return (root / "wave.txt").string();
     },
     {"wave.txt"}},
    {"NewFile", [](const stdfs::path& root) { return (root / "wave.txt").string(); }, {"wave.txt"}},
    {"LinkIntoAnotherFolder",
     [](const stdfs::path& root) {
       WriteFileBytes(Folder(root, "b") / "real.txt", "old");
       // a/wave.txt must stay a link in the snapshot while b/real.txt receives the export.
       Link("../b/real.txt", Folder(root, "a") / "wave.txt");
       return (root / "a/wave.txt").string();
     },
     {"b/real.txt"}},
    {"ChainOfLinks",
     [](const stdfs::path& root) {
       WriteFileBytes(Folder(root, "b") / "real.txt", "old");
       // "two" is relative to a/, giving the chain one, two, ../b/real.txt.
       Link("two", Folder(root, "a") / "one");
       Link("../b/real.txt", root / "a/two");
       return (root / "a/one").string();
     },
     {"b/real.txt"}},
    {"DanglingLinkCreatesWhatItPointsAt",
     [](const stdfs::path& root) {
       Folder(root, "b");
       // b/new.txt does not exist yet; the run must create it through the link.
       Link("../b/new.txt", Folder(root, "a") / "wave.txt");
       return (root / "a/wave.txt").string();
     },
     {"b/new.txt"}},
    {"LinkToTheProgramsOwnStandardOutputWhileItIsAPipe",
     [](const stdfs::path& root) {
       // Resolved inside the program's process, this names its own standard output, which the test
       // makes a pipe, so the bytes arrive in result.out and no file called out appears.
       Link("/proc/self/fd/1", root / "out");
       return (root / "out").string();
     },
     {},
     Sink::kStandardOutput},
    {"DashIsStandardOutput", [](const stdfs::path&) { return std::string("-"); }, {}, Sink::kStandardOutput},
    {"DotSlashDashIsAFile", [](const stdfs::path&) { return std::string("./-"); }, {"-"}},
    {"FifoWithAReader",
     [](const stdfs::path& root) {
       mkfifo((root / "fifo").c_str(), 0600);
       return (root / "fifo").string();
     },
     {},
     Sink::kFifoReader},
    {"FifoWithoutAReaderIsRefusedAtOnce",
     [](const stdfs::path& root) {
       // With no reader, the program must fail with exit code 1 without ever loading the driver.
       mkfifo((root / "fifo").c_str(), 0600);
       return (root / "fifo").string();
     },
     {}, Sink::kNone, 1, "Erreur E/S 6.\n", false, false},
    {"DevNull", [](const stdfs::path&) { return std::string("/dev/null"); }, {}, Sink::kNone, 0, "", false, true,
     "/dev/null"},
    {"DevFull", [](const stdfs::path&) { return std::string("/dev/full"); }, {}, Sink::kNone, 1,
     "Disque plein.\n", false, true, "/dev/full"},
    {"FileWithTwoHardLinks",
     [](const stdfs::path& root) {
       WriteFileBytes(Folder(root, "a") / "wave.txt", "old");
       // Both names must hold the export afterwards, which only writing the shared file in place
       // achieves.
       stdfs::create_hard_link(root / "a/wave.txt", Folder(root, "b") / "other.txt");
       return (root / "a/wave.txt").string();
     },
     {"a/wave.txt", "b/other.txt"}},
    {"WritableFileOfAnotherUserInAStickyFolder",
     [](const stdfs::path& root) {
       // The sticky bit keeps nobody from renaming or removing root's file, though mode 0666 lets
       // it write the file.
       OwnedByRoot(Folder(root, "shared", stdfs::perms(01777)) / "wave.txt", "old", 0666);
       return (root / "shared/wave.txt").string();
     },
     {"shared/wave.txt"}, Sink::kNone, 0, "", true},
    {"WritableFileInAReadOnlyFolder",
     [](const stdfs::path& root) {
       const stdfs::path folder = Folder(root, "closed");
       OwnedByRoot(folder / "wave.txt", "old", 0666);
       // The folder is closed only after the file exists in it, so nobody can write the file but
       // cannot create anything beside it.
       stdfs::permissions(folder, stdfs::perms(0555));
       return (root / "closed/wave.txt").string();
     },
     {"closed/wave.txt"}, Sink::kNone, 0, "", true},
    {"ReadOnlyFileOfAnotherUserIsRefusedAtOnce",
     [](const stdfs::path& root) {
       // Mode 0644 leaves nobody no write access, so the run must be refused before the driver
       // loads.
       OwnedByRoot(root / "wave.txt", "old", 0644);
       return (root / "wave.txt").string();
     },
     {}, Sink::kNone, 1, "Accès au fichier refusé.\n", true, false},
};

// Drains a FIFO while the program writes into it. Opened before the program
// starts, so that the program finds a reader.
class FifoReader {
 public:
  // O_NONBLOCK lets this open return without a writer, and O_CLOEXEC keeps the program from
  // inheriting a second reader.
  explicit FifoReader(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    thread_ = std::thread([this] {
      // Once done_ is seen, one more poll and read round runs before breaking, so bytes written
      // just before the program ended are still drained.
      for (bool last = false;;) {
        pollfd ready{fd_, POLLIN, 0};
        poll(&ready, 1, 20);
        char block[4096];
        ssize_t got;
        while ((got = read(fd_, block, sizeof block)) > 0) bytes_.append(block, static_cast<std::size_t>(got));
        if (last) break;
        last = done_.load();
      }
    });
  }
  // Joins when Finish was skipped, as after an early ASSERT, and closes the descriptor only after
  // the thread has stopped reading it.
  ~FifoReader() {
    if (thread_.joinable()) Finish();
    close(fd_);
  }
  // Everything written, once the program has ended.
  std::string Finish() {
    done_ = true;
    thread_.join();
    // Read only after the join, so the drainer thread no longer touches bytes_.
    return bytes_;
  }

 private:
  int fd_;
  // Atomic because the test thread sets it while the drainer thread reads it.
  std::atomic<bool> done_{false};
  std::string bytes_;
  std::thread thread_;
};

class ExportTarget : public ::testing::TestWithParam<TargetCase> {
 protected:
  // The simulator log lives in logs, apart from dir, so it never shows up in the folder snapshots.
  ExportTarget() : sim(logs / "sim.log") {}

  ScratchDir dir;
  ScratchDir logs;
  ScratchDir bin;
  SimulatorSettings sim;
};

TEST_P(ExportTarget, BytesGoWhereTheNameLeadsAndNothingElseChanges) {
  const TargetCase& c = GetParam();
  ASSERT_FALSE(ExportBytes().empty()) << "the reference run failed";
  const std::string root = dir.Path().string();
  std::vector<std::string> argv;
  std::string program = CLI_PATH, library = SIM_DIR;
  if (c.asUnprivilegedUser) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as another user";
    // The build tree may sit in a folder closed to other users.
    stdfs::permissions(bin.Path(), stdfs::perms(0755));
    stdfs::copy_file(CLI_PATH, bin.Path() / "nicolet2081-cli");
    stdfs::copy_file(std::string(SIM_DIR) + "/libgpib-32.so", bin.Path() / "libgpib-32.so");
    program = bin / "nicolet2081-cli";
    library = bin.Path().string();
    stdfs::permissions(dir.Path(), stdfs::perms(0755));
    stdfs::permissions(logs.Path(), stdfs::perms(0777));
    argv = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  }
  const std::string output = c.prepare(dir.Path());
  argv.insert(argv.end(), {program, "-r", output});

  // Taken after prepare and before the FIFO is opened, as the state the run must leave unchanged
  // apart from holdingExport.
  const auto before = FolderSnapshot(dir.Path(), ExportBytes());
  std::optional<FifoReader> fifo;
  if (c.sink == Sink::kFifoReader) fifo.emplace(root + "/fifo");
  ProcessSetup setup;
  setup.environment = {{"LD_LIBRARY_PATH", library}, {"LC_ALL", "C"}};
  // Relative names such as "./-" resolve against the scratch folder.
  setup.workingDirectory = root;
  setup.output = ProcessSetup::Output::kPipe;
  const ProcessResult result = RunProcess(argv, setup);
  // Called only after the process has ended, so the drainer's last round collects everything.
  const std::string fifoBytes = fifo ? fifo->Finish() : std::string();

  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  testing_support::ExpectCliReport(result.err, c.message, output);
  EXPECT_EQ(result.out == ExportBytes(), c.sink == Sink::kStandardOutput) << result.out.size() << " bytes out";
  if (c.sink != Sink::kStandardOutput) {
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(fifoBytes == ExportBytes(), c.sink == Sink::kFifoReader) << fifoBytes.size() << " bytes in the fifo";

  const auto after = FolderSnapshot(dir.Path(), ExportBytes());
  auto expected = before;
  for (const std::string& name : c.holdingExport) {
    // A file the run created is described as found; one that was there
    // keeps its kind, permissions, owner and names.
    const auto old = before.find(name);
    const auto made = after.find(name);
    // A new file takes its description from after; if it exists nowhere, "missing" fails the
    // plain-file check that follows.
    const std::string& base = old != before.end() ? old->second : made != after.end() ? made->second : "missing";
    expected[name] = WithContents(base, "<export>");
    EXPECT_EQ(expected[name].rfind("file ", 0), 0u) << name << " is not a plain file";
  }
  // Any other difference, such as a leftover temporary file or a replaced link, makes the two maps
  // unequal.
  EXPECT_EQ(after, expected);

  if (c.device != nullptr) {
    struct stat info {};
    ASSERT_EQ(stat(c.device, &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << c.device << " was replaced";
  }
  if (c.instrumentUsed) {
    EXPECT_EQ(sim.Calls(), ExpectedTransferCalls());
    // The driver must have been released at the end, even on failed runs.
    EXPECT_EQ(sim.Log().back(), "unload");
  } else {
    EXPECT_TRUE(sim.Log().empty());
  }
}

// Each test instance is named after its case, as PrintTo also prints it.
INSTANTIATE_TEST_SUITE_P(Targets, ExportTarget, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
