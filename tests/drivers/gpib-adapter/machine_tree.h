// A machine of a test's own, in a scratch folder, for the stand-in of
// linux-gpib and the adapter built to look there (GPIB_ADAPTER_TEST_ROOT):
// its GPIB configuration, /dev/gpib0, /proc/devices and /etc/group.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace adapter_testing {

// The card as board 0, as the README shows it.
extern const char kBoardZeroConfiguration[];

// linux-gpib's character device number.
inline constexpr int kGpibMajor = 160;

class MachineTree {
 public:
  // Nothing of linux-gpib: no configuration, no /dev/gpib0, no gpib entry
  // in /proc/devices; /etc/group knows only root. Every folder may be
  // entered and every file read by other users.
  MachineTree();

  const std::string& Root() const { return root_; }

  // A file at `path` on this machine.
  void WriteFile(const std::string& path, const std::string& text, mode_t mode = 0644);
  void WriteConfiguration(const std::string& path = "/etc/gpib.conf",
                          const std::string& text = kBoardZeroConfiguration) {
    WriteFile(path, text);
  }
  // /proc/devices with the kernel driver's entry.
  void LoadKernelDriver();
  // /dev/gpib0 as a plain file, which opens as the file of a board whose
  // driver answers does, with `mode`.
  void MakeBoardFile(mode_t mode = 0660);
  // The same, given to the group `gid` as udev would; false when this user
  // may not give it away.
  bool MakeBoardFileOfGroup(gid_t gid, mode_t mode);
  // /dev/gpib0 as a character device with linux-gpib's major number, which
  // no driver of the test machine serves. Needs root; false when the node
  // cannot be made, or when this machine's kernel serves that number.
  bool MakeDeviceNodeWithoutDriver();
  void AddGroup(const std::string& name, gid_t gid, const std::vector<std::string>& members = {});

 private:
  std::string Path(const std::string& path) const { return root_ + path; }
  void WriteGroups();

  testing_support::ScratchDir dir_;
  std::string root_;
  std::vector<std::string> groupLines_;
};

}  // namespace adapter_testing
