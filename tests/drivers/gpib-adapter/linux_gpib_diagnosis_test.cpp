// What the operator reads when the command line runs through the adapter
// over linux-gpib on a machine that is not set up: linux-gpib's own lines,
// the four lines of the report, then one line that names the real cause and
// what mends it. Each machine is laid out in a test folder, device nodes
// and other users included, and the program fails as it must: exit code 1,
// the earlier export kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/drivers/gpib-adapter/adapter_harness.h"
#include "tests/drivers/gpib-adapter/machine_tree.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using adapter_testing::CleanEnvironment;
using adapter_testing::Environment;
using adapter_testing::FailedOpenReport;
using adapter_testing::MachineTree;
using testing_support::ReadFileBytes;
using testing_support::ScratchDir;

// Written to wave.txt before the run. Afterwards the file must hold exactly these bytes, so a
// failed run may neither truncate nor replace an earlier export.
constexpr char kEarlierExport[] = "an earlier export\r\n";
// The gpib group gets this number in /etc/group, and BoardOfGroup gives /dev/gpib0 to it. Both
// must match for the group to be found by name.
constexpr gid_t kGpibGid = 4321;

// One unprepared machine: how it is laid out, whether the program runs as nobody, and the exact
// stderr expected. That stderr is libraryLines, then FailedOpenReport(count), then advice and a
// newline.
struct MachineCase {
  const char* what;
  // Lays out the machine; adds settings to the environment. False when this
  // user cannot make it.
  std::function<bool(MachineTree&, Environment&)> prepare;
  bool asAnotherUser;  // run as nobody, without supplementary groups
  // The lines linux-gpib prints itself before the report, compared byte for byte.
  std::string libraryLines;
  // The count left by the failed open. It is the fopen errno (ENOENT, EACCES) when the
  // configuration cannot be read, EBADF when the board file fails, EINVAL for a board not set up,
  // and 0 when parsing fails.
  int count;
  std::string advice;
};

// Lets gtest name a failing case by its `what` text instead of dumping the struct's bytes.
void PrintTo(const MachineCase& c, std::ostream* out) { *out << c.what; }

// Each test gets a fresh environment and machine. `dir` holds the output file; `bin` holds copies
// of the program and libraries when the run is as another user.
class UnpreparedMachine : public ::testing::TestWithParam<MachineCase> {
 protected:
  CleanEnvironment environment;
  MachineTree machine;
  ScratchDir dir;
  ScratchDir bin;
};

TEST_P(UnpreparedMachine, OneLineNamesTheCause) {
  const MachineCase& c = GetParam();
  // Points the library and the adapter at this machine's root. A case's prepare may add further
  // settings such as IB_CONFIG.
  Environment settings = {{"GPIB_ADAPTER_TEST_ROOT", machine.Root()}};
  // Checked before prepare, so a case run as nobody skips with this reason rather than with
  // prepare's.
  if (c.asAnotherUser && geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as another user";
  // Prepare returns false when chown or mknod is not allowed, or when this kernel serves
  // linux-gpib's major number.
  if (!c.prepare(machine, settings))
    GTEST_SKIP() << "needs root, and a kernel without linux-gpib, to make a device node no driver serves";

  std::string program = CLI_PATH;
  // The adapter's folder comes first, so the adapter built for the test root is loaded before
  // anything in the linux-gpib folder.
  std::string libraries = std::string(TEST_ROOT_ADAPTER_DIR) + ':' + LINUX_GPIB_DIR;
  std::vector<std::string> arguments = {"-r", dir / "wave.txt"};
  if (c.asAnotherUser) {
    // The build tree may sit in a folder closed to other users.
    fs::permissions(bin.Path(), fs::perms(0755));
    fs::copy_file(CLI_PATH, bin.Path() / "nicolet2081-cli");
    fs::copy_file(std::string(TEST_ROOT_ADAPTER_DIR) + "/libgpib-32.so", bin.Path() / "libgpib-32.so");
    fs::copy_file(std::string(LINUX_GPIB_DIR) + "/libgpib.so.0", bin.Path() / "libgpib.so.0");
    // Opened to everyone, so that the folder's permissions can never be what stops nobody.
    fs::permissions(dir.Path(), fs::perms(0777));
    // Only the copies in bin are searched; nobody may not reach the build tree.
    libraries = bin.Path().string();
    // setpriv drops to nobody and nogroup and clears the supplementary groups. The process
    // therefore lacks gpib even when /etc/group lists nobody in it.
    arguments = {"--reuid=nobody", "--regid=nogroup", "--clear-groups", bin / "nicolet2081-cli", "-r",
                 dir / "wave.txt"};
    program = "/usr/bin/setpriv";
  }
  testing_support::WriteFileBytes(dir / "wave.txt", kEarlierExport);
  // Writable by nobody too, so an unchanged file shows that the program left it alone, not that it
  // could not write it.
  fs::permissions(dir / "wave.txt", fs::perms(0666));

  const auto result = adapter_testing::RunCommandLine(program, arguments, libraries, settings);
  EXPECT_EQ(result.exitCode, 1);
  // The whole of stderr must match, so an extra or reordered line fails the case.
  EXPECT_EQ(result.err, c.libraryLines + FailedOpenReport(c.count) + c.advice + "\n");
  adapter_testing::ExpectTheWindowsKnow(c.advice);
  // linux-gpib prints "invalid descriptor" when a call gets a descriptor it never returned. Its
  // absence shows that no call was made on the -1 from the failed ibdev.
  EXPECT_EQ(result.err.find("invalid descriptor"), std::string::npos) << "a call on the failed open's -1";
  EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), kEarlierExport);
  // No temporary or partial file may be left beside the export.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"wave.txt"});
}

// Leaves the machine as MachineTree builds it: no configuration, no driver entry, no /dev/gpib0.
bool Nothing(MachineTree&, Environment&) { return true; }

// A board-0 configuration at /etc/gpib.conf, but no driver entry and no /dev/gpib0.
bool Configured(MachineTree& machine, Environment&) {
  machine.WriteConfiguration();
  return true;
}

// A board file of the group gpib, which the user may not open.
std::function<bool(MachineTree&, Environment&)> BoardOfGroup(gid_t gid, mode_t mode,
                                                             std::vector<std::string> gpibMembers = {}) {
  // Lists `gpibMembers` only in /etc/group; the running process still has no supplementary groups.
  // Returns false when chown to `gid` is refused.
  return [=](MachineTree& machine, Environment&) {
    machine.WriteConfiguration();
    machine.LoadKernelDriver();
    machine.AddGroup("gpib", kGpibGid, gpibMembers);
    return machine.MakeBoardFileOfGroup(gid, mode);
  };
}

// Printed when the configuration file cannot be opened, whatever the reason.
const std::string kConfigurationMissing = "failed to open configuration file\n";
// Printed when /dev/gpib0 cannot be opened; perror's line and the status query's line follow it.
const std::string kBoardFileLines = "libgpib: ibBoardOpen failed to open device file /dev/gpib0\n";
const std::string kStatusQueryFailed = "libgpib: error in is_cic()!\n";
// perror's line for ENOENT.
const std::string kNoSuchFile = "libgpib: No such file or directory\n";
// The remedy shared by the two cases where no driver stands behind /dev/gpib0.
const std::string kModule =
    "load your card's kernel module (sudo modprobe tnt4882 for NI's PCI cards, ni_usb_gpib for NI's USB adapters)";
// The rule text shared by the two cases where the gpib group cannot open the device.
const std::string kUdevRule =
    "linux-gpib's udev rule (KERNEL==\"gpib[0-9]*\", MODE=\"0660\", GROUP=\"gpib\" in "
    "/etc/udev/rules.d/98-gpib-generic.rules, then sudo udevadm trigger)";

INSTANTIATE_TEST_SUITE_P(
    Machines, UnpreparedMachine,
    ::testing::Values(
        MachineCase{"no configuration file", Nothing, false, kConfigurationMissing, ENOENT,
                    "linux-gpib finds no configuration file: write one as /etc/gpib.conf (linux-gpib from a "
                    "distribution's package) or /usr/local/etc/gpib.conf (built from source), or name it in "
                    "IB_CONFIG; it declares the card as board 0 (minor = 0), see gpib.conf(5)."},
        MachineCase{"the configuration where a build from source looks, the library a package's",
                    [](MachineTree& machine, Environment&) {
                      // The file exists only where a build from source looks, while the library
                      // reads /etc/gpib.conf, so the library reports the file missing.
                      machine.WriteConfiguration("/usr/local/etc/gpib.conf");
                      machine.MakeBoardFile();
                      return true;
                    },
                    false, kConfigurationMissing, ENOENT,
                    "linux-gpib looks for its configuration file in /etc/gpib.conf, but it is in "
                    "/usr/local/etc/gpib.conf: copy it there (sudo cp /usr/local/etc/gpib.conf /etc/gpib.conf) or "
                    "set IB_CONFIG=/usr/local/etc/gpib.conf."},
        MachineCase{"IB_CONFIG names a file that is not there",
                    [](MachineTree& machine, Environment& settings) {
                      machine.WriteConfiguration();
                      // IB_CONFIG overrides the built-in path, so the valid /etc/gpib.conf is
                      // never read.
                      settings["IB_CONFIG"] = "/nonexistent/gpib.conf";
                      return true;
                    },
                    false, kConfigurationMissing, ENOENT,
                    "linux-gpib cannot read /nonexistent/gpib.conf, which IB_CONFIG names (No such file or "
                    "directory): put its configuration file there or unset IB_CONFIG."},
        MachineCase{"a configuration only root may read",
                    [](MachineTree& machine, Environment&) {
                      // Mode 0600 with the preparing user as owner, so nobody's fopen fails with
                      // EACCES.
                      machine.WriteFile("/etc/gpib.conf", adapter_testing::kBoardZeroConfiguration, 0600);
                      machine.MakeBoardFile();
                      return true;
                    },
                    true, kConfigurationMissing, EACCES,
                    "linux-gpib cannot read its configuration file /etc/gpib.conf (Permission denied): let every "
                    "user read it (sudo chmod a+r /etc/gpib.conf)."},
        MachineCase{"a configuration the library refuses",
                    [](MachineTree& machine, Environment&) {
                      machine.WriteConfiguration("/etc/gpib.conf", "interface {\n  minor = 0\n  pad = 0\n");
                      machine.MakeBoardFile();
                      return true;
                    },
                    false,
                    "syntax error\ninput error on line 4 of /etc/gpib.conf\n"
                    "libgpib: failed to parse configuration file\n",
                    0,
                    "linux-gpib refused its configuration file /etc/gpib.conf (the lines it printed above say "
                    "where): correct it, see gpib.conf(5)."},
        MachineCase{"a configuration without board 0",
                    [](MachineTree& machine, Environment&) {
                      // No interface declares minor 0, so board 0 has no device file. The open of
                      // an empty name prints no name and fails with ENOENT, yet the count ends up
                      // EBADF.
                      machine.WriteConfiguration("/etc/gpib.conf", "interface {\n  minor = 1\n}\n");
                      machine.MakeBoardFile();
                      return true;
                    },
                    false, "libgpib: ibBoardOpen failed to open device file \n" + kNoSuchFile + kStatusQueryFailed,
                    EBADF,
                    "/etc/gpib.conf declares no board 0: give the card's interface section minor = 0 (see "
                    "gpib.conf(5)), then run sudo gpib_config --minor 0."},
        MachineCase{"no /dev/gpib0, no kernel driver", Configured, false,
                    kBoardFileLines + kNoSuchFile + kStatusQueryFailed, EBADF,
                    "/dev/gpib0 is missing: no GPIB kernel driver is loaded (/proc/devices has no gpib entry); " +
                        kModule + ", then run sudo gpib_config --minor 0."},
        MachineCase{"no /dev/gpib0 although the kernel driver is loaded",
                    [](MachineTree& machine, Environment&) {
                      // The driver's entry is in /proc/devices, but no /dev/gpib0 exists.
                      machine.WriteConfiguration();
                      machine.LoadKernelDriver();
                      return true;
                    },
                    false, kBoardFileLines + kNoSuchFile + kStatusQueryFailed, EBADF,
                    "/dev/gpib0 is missing although the GPIB kernel driver is loaded: make udev create it (sudo "
                    "udevadm trigger), then run sudo gpib_config --minor 0."},
        MachineCase{"/dev/gpib0 without a driver behind it",
                    [](MachineTree& machine, Environment&) {
                      machine.WriteConfiguration();
                      // A real character node whose open fails with "No such device or address"
                      // because nothing serves its major number.
                      return machine.MakeDeviceNodeWithoutDriver();
                    },
                    false, kBoardFileLines + "libgpib: No such device or address\n" + kStatusQueryFailed, EBADF,
                    "/dev/gpib0 is there, but no GPIB kernel driver answers behind it (No such device or "
                    "address): " +
                        kModule + ", then run sudo gpib_config --minor 0."},
        MachineCase{"a board gpib_config has not set up",
                    [](MachineTree& machine, Environment& settings) {
                      machine.WriteConfiguration();
                      machine.LoadKernelDriver();
                      machine.MakeBoardFile();
                      // The board file opens, then the library reports the device open as refused,
                      // with EINVAL in the count.
                      settings["GPIBSTANDIN_BOARD_OFFLINE"] = "1";
                      return true;
                    },
                    false, "libgpib: IBOPENDEV ioctl failed\n" + kStatusQueryFailed, EINVAL,
                    "GPIB board 0 (/dev/gpib0) opens, but linux-gpib has not set it up: run sudo gpib_config "
                    "--minor 0 (after every start of the machine, once the card's module is loaded)."},
        MachineCase{"/dev/gpib0 of the group gpib, the user not in it", BoardOfGroup(kGpibGid, 0660), true,
                    kBoardFileLines + "libgpib: Permission denied\n" + kStatusQueryFailed, EBADF,
                    "Permission denied on /dev/gpib0, which belongs to the group gpib: add nobody to it (sudo "
                    "adduser nobody gpib), then log out and log in again."},
        MachineCase{"the user added to gpib since the session began", BoardOfGroup(kGpibGid, 0660, {"nobody"}), true,
                    kBoardFileLines + "libgpib: Permission denied\n" + kStatusQueryFailed, EBADF,
                    "Permission denied on /dev/gpib0: nobody was added to its group gpib after this session "
                    "began: log out and log in again."},
        MachineCase{"/dev/gpib0 of root, no group gpib",
                    [](MachineTree& machine, Environment&) {
                      // Group 0 (root) with mode 0660, and /etc/group has no gpib group.
                      machine.WriteConfiguration();
                      machine.LoadKernelDriver();
                      return machine.MakeBoardFileOfGroup(0, 0660);
                    },
                    true, kBoardFileLines + "libgpib: Permission denied\n" + kStatusQueryFailed, EBADF,
                    "Permission denied on /dev/gpib0, which belongs to the group root with mode 0660: make a group "
                    "gpib (sudo groupadd gpib), give it the device with " +
                        kUdevRule + ", add nobody to it (sudo adduser nobody gpib), then log out and log in again."},
        MachineCase{"/dev/gpib0 of the group gpib, closed to it", BoardOfGroup(kGpibGid, 0600), true,
                    kBoardFileLines + "libgpib: Permission denied\n" + kStatusQueryFailed, EBADF,
                    "Permission denied on /dev/gpib0, which belongs to the group gpib with mode 0600: give the "
                    "group gpib the device with " +
                        kUdevRule + ", add nobody to it (sudo adduser nobody gpib), then log out and log in again."}));

}  // namespace
