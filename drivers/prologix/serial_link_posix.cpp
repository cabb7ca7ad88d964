// A serial port on Linux: a USB adapter's /dev/ttyUSB0 or /dev/ttyACM0, or
// any tty. Raw bytes, 8N1, no flow control, no echo; held exclusively while
// open, so that a second program cannot mix its bytes into the
// conversation.
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

std::string OpenFailure(const std::string& path, int error) {
  switch (error) {
    case ENOENT:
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
    case EWOULDBLOCK:
      return path +
             " is in use by another program: close it (a serial terminal, another copy of this program) "
             "and try again";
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
