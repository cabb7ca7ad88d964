// A serial port on Linux: a USB adapter's /dev/ttyUSB0 or /dev/ttyACM0, or
// any tty. Raw bytes, 8N1, no flow control, no echo; held exclusively while
// open, so that a second program cannot mix its bytes into the
// conversation.
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#if defined(__linux__)
#include <linux/serial.h>
#endif

#include "drivers/prologix/fd_link_posix.h"

namespace prologix {

namespace {

class SerialLink final : public FdLink {
 public:
  using FdLink::FdLink;

 private:
  std::string Lost(int error) const override {
    const std::string why = error == 0 ? "it was closed" : std::strerror(error);
    return Name() + " went away (" + why + "): check that the GPIB adapter is plugged in, then try again";
  }
};

std::string OwningGroup(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    if (const group* owner = getgrgid(info.st_gid); owner != nullptr) return owner->gr_name;
  }
  return "dialout";
}

// The processes of this machine, as /proc shows them: their number and
// name. Empty where there is no /proc.
struct Process {
  std::string pid;
  std::string name;
};

std::vector<Process> OtherProcesses() {
  std::vector<Process> found;
  std::error_code error;
  const std::string self = std::to_string(getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    if (std::getline(comm, name)) found.push_back({pid, name});
  }
  return found;
}

// The processes other than this one that have `path` open.
std::vector<Process> Holders(const std::string& path) {
  std::vector<Process> holders;
  std::error_code error;
  const auto target = std::filesystem::canonical(path, error);
  if (error) return holders;
  for (const Process& process : OtherProcesses()) {
    std::error_code listError;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + process.pid + "/fd", listError)) {
      std::error_code linkError;
      if (std::filesystem::read_symlink(fd.path(), linkError) == target) {
        holders.push_back(process);
        break;
      }
    }
  }
  return holders;
}

// Ubuntu and Mint ship brltty, whose udev rules claim CH340 USB serial
// chips (those of many Arduino clones) for Braille displays: the port
// never appears while it runs.
bool BrlttyRuns() {
  for (const Process& process : OtherProcesses()) {
    if (process.name == "brltty") return true;
  }
  return false;
}

// A character device other than the memory devices (major 1: /dev/null,
// /dev/zero and their kin, which every process may have open): what is
// not a terminal after all is refused once opened.
bool MayBeAPort(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode) && major(info.st_rdev) != 1;
}

std::string InUse(const std::string& path) {
  const std::vector<Process> holders = Holders(path);
  std::string named;
  bool modemManager = false;
  for (const Process& holder : holders) {
    named += (named.empty() ? " (" : ", ") + holder.name + ", process " + holder.pid;
    modemManager = modemManager || holder.name == "ModemManager";
  }
  if (!named.empty()) named += ')';
  if (modemManager) {
    return path + " is in use by another program" + named +
           ": ModemManager tries every new serial port for a few seconds after it is plugged in: wait, then try "
           "again";
  }
  return path + " is in use by another program" + named +
         ": close it (a serial terminal, another copy of this program) and try again";
}

std::string OpenFailure(const std::string& path, int error) {
  switch (error) {
    case ENOENT:
      if (BrlttyRuns()) {
        return path +
               " does not exist: brltty is running, and on Ubuntu and Mint it takes the CH340 USB serial chip of "
               "many adapters for a Braille display: remove it (sudo apt remove brltty), then plug the GPIB adapter "
               "in again";
      }
      return path +
             " does not exist: plug in the GPIB adapter, or name its port in GPIB_PROLOGIX (USB adapters "
             "are listed under /dev/serial/by-id/)";
    case EACCES:
    case EPERM: {
      const std::string group = OwningGroup(path);
      if (group == "root") {
        return "permission denied on " + path +
               ", which only root may open: have a udev rule give it to the group "
               "dialout, then add your user to that group";
      }
      return "permission denied on " + path + ": add your user to the group " + group + " (sudo adduser $USER " +
             group + "), then log out and log in again";
    }
    case EBUSY:
    case EWOULDBLOCK: return InUse(path);
    case ENXIO:
    case ENODEV: return path + " has no device behind it: plug the GPIB adapter in again";
    default:
      return path + " cannot be opened (" + std::strerror(error) + "): check the name of the GPIB adapter's port";
  }
}

speed_t SpeedOf(int baudRate) {
  switch (baudRate) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B115200;
  }
}

bool MakeRaw(int fd, int baudRate) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return false;
  cfmakeraw(&settings);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS | CSIZE);
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // With O_NONBLOCK, an empty port then reads as EAGAIN and a hung-up one
  // as 0 bytes; with VMIN 0 both would read as 0.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, SpeedOf(baudRate));
  cfsetospeed(&settings, SpeedOf(baudRate));
  return tcsetattr(fd, TCSANOW, &settings) == 0;
}

// A USB-serial chip holds what it receives for up to 16 ms before sending
// it on; its driver can be asked not to. Not every port knows the request.
void AskForLowLatency(int fd) {
#if defined(__linux__) && defined(ASYNC_LOW_LATENCY)
  serial_struct serial{};
  if (ioctl(fd, TIOCGSERIAL, &serial) == 0) {
    serial.flags |= ASYNC_LOW_LATENCY;
    ioctl(fd, TIOCSSERIAL, &serial);
  }
#else
  (void)fd;
#endif
}

}  // namespace

std::unique_ptr<Link> OpenSerialLink(const Endpoint& endpoint) {
  const std::string& path = endpoint.path;
  // A program that does not lock ports (ModemManager probing a port just
  // plugged in) would mix its bytes into the conversation. Looked for
  // before the port is opened: opening restarts most Arduinos, and the
  // first question must follow at once (see Controller's StartupTimes).
  if (MayBeAPort(path) && !Holders(path).empty()) throw LinkError(InUse(path));
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw LinkError(OpenFailure(path, errno));
  auto link = std::make_unique<SerialLink>(fd, endpoint.name);
  if (!isatty(fd)) throw LinkError(path + " is not a serial port: name the port of the GPIB adapter");
  // Another program of the kind that locks its port (this one, or a serial
  // terminal) has it; TIOCEXCL then keeps newcomers out while this one has it.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) throw LinkError(OpenFailure(path, errno));
  ioctl(fd, TIOCEXCL);
  if (!MakeRaw(fd, endpoint.baudRate)) throw LinkError(OpenFailure(path, errno));
  AskForLowLatency(fd);
  // Whatever waited in the port belongs to nobody now.
  tcflush(fd, TCIOFLUSH);
  return link;
}

}  // namespace prologix
