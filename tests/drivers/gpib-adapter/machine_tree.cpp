/*
 * Builds a small Linux-like tree in a scratch folder and joins every path a caller gives to that
 * root. The constructor makes the folders, opens them to other users, and writes /proc/devices
 * without a gpib entry and an /etc/group that knows only root. Later calls overwrite those files
 * or add /etc/gpib.conf and /dev/gpib0. AddGroup keeps the group lines in memory and rewrites the
 * whole /etc/group each time.
 */
#include "tests/drivers/gpib-adapter/machine_tree.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace adapter_testing {

const char kBoardZeroConfiguration[] =
    "interface {\n"
    "    minor = 0\n"
    "    board_type = \"ni_pci\"   /* the card's type */\n"
    "    name = \"gpib0\"\n"
    "    pad = 0\n"
    "    master = yes\n"
    "}\n"
    "device {\n"
    "    minor = 0\n"
    "    name = \"nicolet\"\n"
    "    pad = 14\n"
    "}\n";

namespace {

// The start of a Linux /proc/devices, without the GPIB driver.
constexpr char kProcDevices[] =
    "Character devices:\n"
    "  1 mem\n"
    "  4 tty\n"
    "  5 /dev/tty\n"
    "136 pts\n"
    "\n"
    "Block devices:\n"
    "  7 loop\n"
    "259 blkext\n";

}  // namespace

// Every Path() call joins onto root_, so root_ must be set from dir_ before the body runs.
MachineTree::MachineTree() : root_(dir_.Path().string()) {
  namespace fs = std::filesystem;
  for (const char* folder : {"/etc", "/usr/local/etc", "/dev", "/proc"}) fs::create_directories(Path(folder));
  // Folders are made 0755 so that a user who is not root can still reach the files.
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    fs::permissions(entry.path(), fs::perms(0755));
  }
  fs::permissions(root_, fs::perms(0755));
  WriteFile("/proc/devices", kProcDevices);
  groupLines_ = {"root:x:0:"};
  WriteGroups();
}

void MachineTree::WriteFile(const std::string& path, const std::string& text, mode_t mode) {
  std::filesystem::create_directories(std::filesystem::path(Path(path)).parent_path());
  std::ofstream(Path(path), std::ios::binary | std::ios::trunc) << text;
  // Set after writing, so the mode is exactly `mode` and not narrowed by the umask.
  chmod(Path(path).c_str(), mode);
}

void MachineTree::LoadKernelDriver() {
  std::string devices = kProcDevices;
  // Inserted before the blank line so the entry closes the character section: "136 pts\n" + "160
  // gpib" + "\n\nBlock devices:".
  devices.insert(devices.find("\n\nBlock"), "\n" + std::to_string(kGpibMajor) + " gpib");
  WriteFile("/proc/devices", devices);
}

void MachineTree::MakeBoardFile(mode_t mode) { WriteFile("/dev/gpib0", "", mode); }

bool MachineTree::MakeBoardFileOfGroup(gid_t gid, mode_t mode) {
  MakeBoardFile(mode);
  // Owner 0 and group `gid`. This fails unless the user may give the file away, and the file then
  // keeps its owner.
  const bool given = chown(Path("/dev/gpib0").c_str(), 0, gid) == 0;
  // chown may drop the mode's special bits; the mode is the test's.
  chmod(Path("/dev/gpib0").c_str(), mode);
  return given;
}

bool MachineTree::MakeDeviceNodeWithoutDriver() {
  // On a machine whose kernel serves linux-gpib the node would lead to it.
  std::ifstream devices("/proc/devices");
  std::string line;
  // Stops at the block section, so a block device with the same major number is ignored.
  while (std::getline(devices, line) && line != "Block devices:") {
    // A prefix test; "160 " matches only a line that begins with that major.
    if (line.rfind(std::to_string(kGpibMajor) + ' ', 0) == 0) return false;
  }
  // A character node with minor 0 and mode 0660; mknod fails without root.
  return mknod(Path("/dev/gpib0").c_str(), S_IFCHR | 0660, makedev(kGpibMajor, 0)) == 0;
}

void MachineTree::AddGroup(const std::string& name, gid_t gid, const std::vector<std::string>& members) {
  std::string line = name + ":x:" + std::to_string(gid) + ":";
  // Members are joined with commas and nothing is added when the list is empty, e.g.
  // "gpib:x:4321:".
  for (std::size_t k = 0; k < members.size(); ++k) line += (k > 0 ? "," : "") + members[k];
  groupLines_.push_back(line);
  WriteGroups();
}

void MachineTree::WriteGroups() {
  std::string text;
  for (const std::string& line : groupLines_) text += line + "\n";
  WriteFile("/etc/group", text);
}

}  // namespace adapter_testing
