#include "drivers/gpib-adapter/linux_gpib_diagnosis.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "drivers/gpib-adapter/machine_facts.h"
#include "drivers/gpib-adapter/machine_root.h"
#include "gpib/gpib_status.h"

namespace gpib_adapter {

namespace {

// Where linux-gpib reads its configuration when IB_CONFIG is not set: the
// path is fixed when the library is built, by its installation prefix.
constexpr char kPackageConfiguration[] = "/etc/gpib.conf";
constexpr char kSourceBuildConfiguration[] = "/usr/local/etc/gpib.conf";
// The program always opens board 0.
constexpr char kBoardFile[] = "/dev/gpib0";

constexpr char kLoadModule[] =
    "load your card's kernel module (sudo modprobe tnt4882 for NI's PCI cards, ni_usb_gpib for NI's USB adapters)";
constexpr char kConfigureBoard[] = "run sudo gpib_config --minor 0";
// The rule linux-gpib installs for its device files.
constexpr char kUdevRule[] =
    "linux-gpib's udev rule (KERNEL==\"gpib[0-9]*\", MODE=\"0660\", GROUP=\"gpib\" in "
    "/etc/udev/rules.d/98-gpib-generic.rules, then sudo udevadm trigger)";

std::string Reason(int error) { return std::strerror(error); }

bool Exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

// The configuration file the library reads, or the advice when it cannot
// read one that declares board 0.
std::optional<std::string> ConfigurationAdvice(const CallStatus& failed) {
  std::string path;
  std::optional<std::string> text;
  if (const char* named = std::getenv("IB_CONFIG"); named != nullptr && *named != '\0') {
    path = named;
    text = ReadWholeFile(path);
    if (!text) {
      return "linux-gpib cannot read " + path + ", which IB_CONFIG names (" + Reason(errno) +
             "): put its configuration file there or unset IB_CONFIG.";
    }
  } else {
    std::vector<std::string> present;
    for (const char* candidate : {kPackageConfiguration, kSourceBuildConfiguration}) {
      if (Exists(OnThisMachine(candidate))) present.emplace_back(candidate);
    }
    if (present.empty()) {
      return std::string("linux-gpib finds no configuration file: write one as ") + kPackageConfiguration +
             " (linux-gpib from a distribution's package) or " + kSourceBuildConfiguration +
             " (built from source), or name it in IB_CONFIG; it declares the card as board 0 (minor = 0), "
             "see gpib.conf(5).";
    }
    for (const std::string& candidate : present) {
      text = ReadWholeFile(OnThisMachine(candidate));
      if (!text) {
        return "linux-gpib cannot read its configuration file " + candidate + " (" + Reason(errno) +
               "): let every user read it (sudo chmod a+r " + candidate + ").";
      }
    }
    path = present.front();
    // The library's own open of its file failed although one of the two is
    // there: it was built to look in the other place.
    if (failed.iberr == gpib::kEdvr && failed.ibcnt == ENOENT && present.size() == 1) {
      const std::string other = path == kPackageConfiguration ? kSourceBuildConfiguration : kPackageConfiguration;
      return "linux-gpib looks for its configuration file in " + other + ", but it is in " + path +
             ": copy it there (sudo cp " + path + ' ' + other + ") or set IB_CONFIG=" + path + '.';
    }
    text = ReadWholeFile(OnThisMachine(path));
  }
  // A driver error without a system error: the library stopped at its
  // parser, before any system call could fail.
  if (failed.iberr == gpib::kEdvr && failed.ibcnt == 0) {
    return "linux-gpib refused its configuration file " + path +
           " (the lines it printed above say where): correct it, see gpib.conf(5).";
  }
  if (!DeclaresBoardZero(text.value_or(""))) {
    return path + " declares no board 0: give the card's interface section minor = 0 (see gpib.conf(5)), then " +
           kConfigureBoard + '.';
  }
  return std::nullopt;
}

std::string UserName() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return "$USER";
}

bool InThisSession(unsigned gid) {
  if (getegid() == gid) return true;
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
  const int count = getgroups(static_cast<int>(groups.size()), groups.data());
  return std::find(groups.begin(), groups.begin() + std::max(count, 0), gid) != groups.begin() + std::max(count, 0);
}

std::string PermissionAdvice(const struct stat& file) {
  const std::vector<GroupEntry> groups =
      ReadGroupFile(ReadWholeFile(OnThisMachine("/etc/group")).value_or(std::string()));
  const auto owner =
      std::find_if(groups.begin(), groups.end(), [&](const GroupEntry& group) { return group.gid == file.st_gid; });
  const bool groupMayUseIt = (file.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
  const std::string user = UserName();
  if (owner != groups.end() && owner->gid != 0 && groupMayUseIt) {
    const bool member = std::find(owner->members.begin(), owner->members.end(), user) != owner->members.end();
    if (member && !InThisSession(owner->gid)) {
      return "Permission denied on /dev/gpib0: " + user + " was added to its group " + owner->name +
             " after this session began: log out and log in again.";
    }
    return "Permission denied on /dev/gpib0, which belongs to the group " + owner->name + ": add " + user +
           " to it (sudo adduser " + user + ' ' + owner->name + "), then log out and log in again.";
  }
  const bool gpibGroup =
      std::any_of(groups.begin(), groups.end(), [](const GroupEntry& group) { return group.name == "gpib"; });
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(file.st_mode & 07777));
  return "Permission denied on /dev/gpib0, which belongs to the group " +
         (owner != groups.end() ? owner->name : std::to_string(file.st_gid)) + " with mode " + mode + ": " +
         (gpibGroup ? "give the group gpib" : "make a group gpib (sudo groupadd gpib), give it") + " the device with " +
         kUdevRule + ", add " + user + " to it (sudo adduser " + user + " gpib), then log out and log in again.";
}

// /dev/gpib0 and what answers behind it; the advice, or nullopt when the
// board opens.
std::optional<std::string> BoardFileAdvice(const CallStatus& failed) {
  const std::string path = OnThisMachine(kBoardFile);
  struct stat file {};
  if (stat(path.c_str(), &file) != 0) {
    const bool driverLoaded =
        CharacterDeviceMajor(ReadWholeFile(OnThisMachine("/proc/devices")).value_or(std::string()), "gpib").has_value();
    if (!driverLoaded) {
      return std::string(
                 "/dev/gpib0 is missing: no GPIB kernel driver is loaded (/proc/devices has no gpib "
                 "entry); ") +
             kLoadModule + ", then " + kConfigureBoard + '.';
    }
    return std::string(
               "/dev/gpib0 is missing although the GPIB kernel driver is loaded: make udev create it "
               "(sudo udevadm trigger), then ") +
           kConfigureBoard + '.';
  }
  // The same open the library makes, as the same user.
  const int descriptor = open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor >= 0) {
    close(descriptor);
    if (failed.iberr != gpib::kEdvr) return std::nullopt;
    return std::string("GPIB board 0 (/dev/gpib0) opens, but linux-gpib has not set it up: ") + kConfigureBoard +
           " (after every start of the machine, once the card's module is loaded).";
  }
  const int error = errno;
  if (error == EACCES || error == EPERM) return PermissionAdvice(file);
  if (error == ENXIO || error == ENODEV) {
    return "/dev/gpib0 is there, but no GPIB kernel driver answers behind it (" + Reason(error) + "): " + kLoadModule +
           ", then " + kConfigureBoard + '.';
  }
  return "/dev/gpib0 cannot be opened (" + Reason(error) + ").";
}

}  // namespace

std::optional<std::string> DiagnoseLinuxGpibFailure(const CallStatus& failed) {
  if (failed.iberr != gpib::kEdvr && failed.iberr != gpib::kEneb) return std::nullopt;
  if (auto advice = ConfigurationAdvice(failed)) return advice;
  return BoardFileAdvice(failed);
}

}  // namespace gpib_adapter
