// A serial port on Windows: COM3, or \\.\COM12 (COM10 and above can only
// be opened so). Raw bytes, 8N1, no flow control; each wait is set as the
// port's own time-outs before the call.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "drivers/prologix/link.h"
#include "drivers/prologix/system_message_win32.h"

namespace prologix {

namespace {

DWORD MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<DWORD>(std::clamp<long long>(left, 0, 24LL * 3600 * 1000));
}

class SerialLink final : public Link {
 public:
  SerialLink(HANDLE port, std::string name) : port_(port), name_(std::move(name)) {}
  ~SerialLink() override { CloseHandle(port_); }
  SerialLink(const SerialLink&) = delete;
  SerialLink& operator=(const SerialLink&) = delete;

  void Write(std::string_view bytes, Clock::time_point deadline) override {
    // The read time-outs stay as they are: a write does not look at them.
    COMMTIMEOUTS timeouts = timeouts_;
    timeouts.WriteTotalTimeoutConstant = std::max<DWORD>(1, MillisecondsUntil(deadline));
    DWORD written = 0;
    if (!Use(timeouts) || !WriteFile(port_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      throw LinkError(Lost(GetLastError()));
    }
    if (written != bytes.size()) {
      throw LinkError(name_ + " does not take what is sent to it: unplug the adapter, plug it in again and try again");
    }
  }

  // What has come is taken at once (MAXDWORD, 0, 0). Only when nothing has,
  // the first byte is waited for under a plain total time-out (0, 0, the
  // time left), and what came with it is taken at once. The shorter way,
  // MAXDWORD, MAXDWORD and the time left, is documented to return at the
  // first byte, but Wine 8 may go on waiting after bytes have come, which
  // stalls a transfer for minutes.
  std::size_t ReadSome(char* buffer, std::size_t size, Clock::time_point deadline) override {
    constexpr COMMTIMEOUTS kTakeWhatHasCome{MAXDWORD, 0, 0, 0, 0};
    DWORD got = Read(buffer, size, kTakeWhatHasCome);
    const DWORD wait = MillisecondsUntil(deadline);
    if (got > 0 || wait == 0 || size == 0) return got;
    COMMTIMEOUTS firstByte{};
    firstByte.ReadTotalTimeoutConstant = wait;
    if (Read(buffer, 1, firstByte) == 0) return 0;
    return 1 + Read(buffer + 1, size - 1, kTakeWhatHasCome);
  }

  const std::string& Name() const override { return name_; }

 private:
  DWORD Read(char* buffer, std::size_t size, COMMTIMEOUTS timeouts) {
    timeouts.WriteTotalTimeoutConstant = timeouts_.WriteTotalTimeoutConstant;
    DWORD got = 0;
    if (!Use(timeouts) || !ReadFile(port_, buffer, static_cast<DWORD>(size), &got, nullptr)) {
      throw LinkError(Lost(GetLastError()));
    }
    return got;
  }

  // Each change of the time-outs is a call into the driver: only changes
  // are made.
  bool Use(COMMTIMEOUTS timeouts) {
    if (std::memcmp(&timeouts, &timeouts_, sizeof timeouts) == 0) return true;
    if (!SetCommTimeouts(port_, &timeouts)) return false;
    timeouts_ = timeouts;
    return true;
  }

  std::string Lost(DWORD error) const {
    return name_ + " went away (" + SystemMessage(error) +
           "): check that the GPIB adapter is plugged in, then try again";
  }

  HANDLE port_;
  std::string name_;
  COMMTIMEOUTS timeouts_{MAXDWORD, MAXDWORD, MAXDWORD, MAXDWORD, MAXDWORD};
};

std::string DevicePath(const std::string& name) { return name.rfind("\\\\", 0) == 0 ? name : "\\\\.\\" + name; }

std::string OpenFailure(const std::string& name, DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return name +
             " does not exist: plug in the GPIB adapter, and look up its port under Ports (COM & LPT) in "
             "the Device Manager";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return name +
             " is in use by another program: close it (a serial terminal, another copy of this program) "
             "and try again";
    default:
      return name + " cannot be opened (" + SystemMessage(error) + "): check the name of the GPIB adapter's port";
  }
}

}  // namespace

std::unique_ptr<Link> OpenSerialLink(const Endpoint& endpoint) {
  const HANDLE port = CreateFileA(DevicePath(endpoint.path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE) throw LinkError(OpenFailure(endpoint.name, GetLastError()));
  auto link = std::make_unique<SerialLink>(port, endpoint.name);
  DCB settings{};
  settings.DCBlength = sizeof settings;
  if (!GetCommState(port, &settings)) {
    throw LinkError(endpoint.name + " is not a serial port: name the port of the GPIB adapter");
  }
  settings.BaudRate = static_cast<DWORD>(endpoint.baudRate);
  settings.ByteSize = 8;
  settings.Parity = NOPARITY;
  settings.StopBits = ONESTOPBIT;
  settings.fBinary = TRUE;
  settings.fParity = FALSE;
  settings.fOutxCtsFlow = FALSE;
  settings.fOutxDsrFlow = FALSE;
  settings.fDsrSensitivity = FALSE;
  settings.fOutX = FALSE;
  settings.fInX = FALSE;
  settings.fNull = FALSE;
  settings.fAbortOnError = FALSE;
  settings.fDtrControl = DTR_CONTROL_ENABLE;
  settings.fRtsControl = RTS_CONTROL_ENABLE;
  if (!SetCommState(port, &settings)) throw LinkError(OpenFailure(endpoint.name, GetLastError()));
  // Whatever waited in the port belongs to nobody now.
  PurgeComm(port, PURGE_RXCLEAR | PURGE_TXCLEAR);
  return link;
}

}  // namespace prologix
