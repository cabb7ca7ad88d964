#include "drivers/vxi11/driver.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "drivers/prologix/timeout_code.h"

namespace vxi11 {

namespace {

constexpr std::int32_t kCmpl = gpib::kIbstaCmpl;
constexpr std::int32_t kErr = gpib::kIbstaErr;
constexpr std::int32_t kTimedOut = gpib::kIbstaErr | gpib::kIbstaTmo | gpib::kIbstaCmpl;
constexpr std::int32_t kBoard = 0;
constexpr std::int32_t kLargestPrimary = 30;
constexpr std::int32_t kFirstSecondary = 96;
constexpr std::int32_t kLastSecondary = 126;
// ibwait returns at once, when no I/O is pending: it can satisfy a mask of
// these bits only, and has no service request to wait for.
constexpr std::int32_t kSatisfiedAtOnce = gpib::kIbstaTmo | gpib::kIbstaEnd | gpib::kIbstaCmpl;
// The largest piece a write sends when the gateway gives no maxRecvSize
// (VXI-11 B.6, create_link: at least 1024 bytes are always taken).
constexpr std::uint32_t kSmallestReceiveSize = 1024;

constexpr Status kDriverFailed{kErr, gpib::kEdvr, 0};
constexpr Status kBadArgument{kErr, gpib::kEarg, 0};

bool IsWrite(const std::string& call) { return call == "device_write"; }

}  // namespace

Status CardStatusOf(std::int32_t error, const std::string& call, std::int32_t count) {
  switch (error) {
    case kNoError: return {kCmpl, 0, count};
    case kIoTimeout: return {kTimedOut, gpib::kEabo, count};
    case kAborted: return {kErr | kCmpl, gpib::kEabo, count};
    // A gateway answers a write nobody listens to with an I/O error, as a
    // card gives ENOL; on a read, nobody talked: the I/O was abandoned.
    case kIoError: return {kErr, IsWrite(call) ? gpib::kEnol : gpib::kEabo, count};
    case kDeviceNotAccessible:
    case kInvalidAddress: return {kErr, gpib::kEnol, count};
    case kSyntaxError:
    case kParameterError: return {kErr, gpib::kEarg, count};
    case kOperationNotSupported: return {kErr, gpib::kEcap, count};
    default: break;  // the link, the channel, the lock or the gateway's resources: the driver's side
  }
  return {kErr, gpib::kEdvr, count};
}

Driver::Driver(GatewayName gateway, DriverOptions options) : gateway_(std::move(gateway)), options_(options) {}

Driver::~Driver() {
  // A program that ends with links online: release them as ibonl would, so
  // that the gateway keeps no lock for the next computer.
  if (client_ && !client_->Broken()) {
    for (const auto& [ud, device] : devices_) {
      if (device.lost) continue;
      try {
        client_->Unlock(device.link);
        client_->DestroyLink(device.link);
      } catch (const GatewayError&) {
        break;
      }
    }
  }
}

std::string Driver::Gateway() const { return "the gateway " + ShownName(gateway_); }

std::int32_t Driver::Set(Status status, Problem problem, std::string line) {
  status_ = status;
  problem_ = problem;
  problemLine_ = std::move(line);
  // Lines that begin with "the gateway ..." are sentences too. None begins
  // with a host name, which must reach the operator as it was written.
  if (!problemLine_.empty()) problemLine_[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(problemLine_[0])));
  return status.ibsta;
}

std::int32_t Driver::Failed(Problem problem, std::string line, Status status) {
  return Set(status, problem, std::move(line));
}

std::optional<std::string> Driver::LastProblemLine() const {
  if (problemLine_.empty()) return std::nullopt;
  return problemLine_;
}

std::int32_t Driver::GatewayFailed(const GatewayError& error, const Device* device, const char* call) {
  const std::string why = error.what();
  const std::string host = gateway_.host;
  // Every link went with a broken connection; the gateway destroys them and
  // frees their locks itself when the connection closes (in VXI-11 a link
  // lives no longer than the connection of its core channel).
  if (client_ && client_->Broken()) {
    for (auto& [ud, each] : devices_) each.lost = true;
  }
  switch (error.trouble()) {
    case Trouble::kHostUnknown:
      return Failed(Problem::kHostUnknown,
                    "The gateway's host name " + host + " is unknown (" + why +
                        "): check the name in GPIB_VXI11 or the settings, or give its IP address.",
                    kDriverFailed);
    case Trouble::kNoRoute:
      return Failed(Problem::kNoRoute,
                    Gateway() + " cannot be reached (" + why +
                        "): check that it is switched on, on this computer's network, and has this address.",
                    kDriverFailed);
    case Trouble::kNoPortmapper:
      return Failed(Problem::kNoPortmapper,
                    "Nothing answers on port 111 (the portmapper) of " + host + " (" + why +
                        "): check that this address is the LAN/GPIB gateway's, and that it has finished starting.",
                    kDriverFailed);
    case Trouble::kNoService:
      return Failed(Problem::kNoService,
                    "The address " + host + " answers but offers no VXI-11 service (" + why +
                        "): check that this address is a LAN/GPIB gateway's and that its VXI-11 server is on.",
                    kDriverFailed);
    case Trouble::kLost:
      return Failed(Problem::kLost,
                    "The connection to " + Gateway() + " was lost" +
                        (device != nullptr ? " during " + std::string(call) + " to " + device->name : std::string()) +
                        " (" + why + "): check that the gateway is on and on the network, then try again.",
                    kDriverFailed);
    case Trouble::kNoAnswer:
      return Failed(Problem::kNoAnswer,
                    Gateway() + " did not answer " + call + " in time (" + why +
                        "): check the gateway and the network, then try again.",
                    {kTimedOut, gpib::kEabo, 0});
    case Trouble::kBadAnswer: break;
  }
  return Failed(Problem::kBadAnswer,
                Gateway() + " gave an answer that cannot be used to " + call + " (" + why +
                    "); nothing of it was kept: restart the gateway, or ask its maker about its VXI-11 server.",
                kDriverFailed);
}

std::int32_t Driver::DeviceRefused(std::int32_t error, const Device& device, const char* call, std::int32_t count) {
  const Status status = CardStatusOf(error, call, count);
  switch (error) {
    case kIoTimeout:
    case kAborted:
      // The program's own advice on a time-out says all there is to say.
      return Set(status);
    case kLockedByAnother:
      return Failed(Problem::kLocked,
                    "Another computer is using the recorder at " + device.name + " through " + Gateway() +
                        ": try again when its transfer is over.",
                    status);
    case kIoError:
      if (IsWrite(call)) {
        return Failed(Problem::kNoInstrument,
                      "No instrument listens at GPIB address " + std::to_string(device.pad) + " behind " + Gateway() +
                          " (" + ErrorCodeWords(error) +
                          "): check that the recorder is on, cabled to the gateway, and set to that address.",
                      status);
      }
      break;
    default: break;
  }
  return Failed(Problem::kRefused,
                Gateway() + " refused " + call + " to " + device.name + " (" + ErrorCodeWords(error) + ").", status);
}

bool Driver::Connect() {
  if (client_ && client_->Broken()) {
    for (auto& [ud, each] : devices_) each.lost = true;
    client_.reset();
  }
  if (client_) return true;
  try {
    client_ = std::make_unique<CoreClient>(gateway_.host, options_.portmapperPort, options_.connectLimit,
                                           options_.replyMargin);
    return true;
  } catch (const GatewayError& error) {
    GatewayFailed(error, nullptr, "create_link");
    return false;
  }
}

void Driver::DropClientIfIdle() {
  const bool anyOnline = std::any_of(devices_.begin(), devices_.end(), [](const auto& each) { return !each.second.lost; });
  if (!anyOnline) client_.reset();
}

std::int32_t Driver::ibdev(std::int32_t board, std::int32_t pad, std::int32_t sad, std::int32_t tmo, std::int32_t eot,
                           std::int32_t eos) {
  if (board != kBoard) {
    Set({kErr, gpib::kEneb, 0});
    return -1;
  }
  const bool badSecondary = sad != 0 && (sad < kFirstSecondary || sad > kLastSecondary);
  // No end-of-string byte: reads end at their count or at END, as the
  // program asks.
  if (pad < 0 || pad > kLargestPrimary || badSecondary || !prologix::TimeoutOfCode(tmo) || eos != 0) {
    Set(kBadArgument);
    return -1;
  }
  if (!Connect()) return -1;
  Device device;
  // A gateway names its instruments INTERFACE,PAD[,SAD], the secondary
  // address counted from 0, as the gateways' manuals write them.
  device.name = gateway_.interfaceName + ',' + std::to_string(pad) +
                (sad != 0 ? ',' + std::to_string(sad - kFirstSecondary) : std::string());
  device.pad = pad;
  device.ioTimeout = std::chrono::duration_cast<Milliseconds>(*prologix::TimeoutOfCode(tmo));
  device.eoi = eot != 0;
  try {
    const CreateLinkResult link = client_->CreateLink(device.name, options_.lockWait);
    if (link.error != kNoError) {
      const std::string words = ErrorCodeWords(link.error);
      if (link.error == kDeviceNotAccessible || link.error == kInvalidAddress || link.error == kSyntaxError) {
        // Tell a refused interface name from an address with nothing
        // behind it: the gateway takes a link to the interface itself when
        // the name is right.
        const CreateLinkResult probe = client_->CreateLink(gateway_.interfaceName, Milliseconds(0));
        if (probe.error == kNoError) client_->DestroyLink(probe.link);
        if (probe.error != kNoError) {
          Failed(Problem::kInterfaceRefused,
                 Gateway() + " refuses the interface name '" + gateway_.interfaceName + "' (" + words +
                     "): give the name it uses after a '/', such as GPIB_VXI11=" + gateway_.host +
                     "/hpib for an HP E2050A (gpib0 for an E5810A/B or an ICS 8065).",
                 {kErr, gpib::kEneb, 0});
        } else {
          Failed(Problem::kNoInstrument,
                 Gateway() + " has no instrument at GPIB address " + std::to_string(pad) + " (" + words +
                     "): check that the recorder is on, cabled to the gateway, and set to that address.",
                 {kErr, gpib::kEnol, 0});
        }
      } else {
        Failed(Problem::kRefused, Gateway() + " refused create_link to " + device.name + " (" + words + ").",
               CardStatusOf(link.error, "create_link", 0));
      }
      DropClientIfIdle();
      return -1;
    }
    device.link = link.link;
    device.abortPort = link.abortPort;
    device.maxReceiveSize = link.maxReceiveSize;
    // Held until ibonl: another computer cannot address the recorder in the
    // middle of a transfer (VXI-11 B.6, device_lock, with waitlock).
    const std::int32_t locked = client_->Lock(device.link, options_.lockWait, device.abortPort);
    // A gateway without locks is still used; any other refusal ends here.
    if (locked != kNoError && locked != kOperationNotSupported) {
      client_->DestroyLink(device.link);
      if (locked == kAborted) {
        // Stopped while waiting for the lock: the program's stop says it.
        Set(CardStatusOf(locked, "device_lock", 0));
      } else if (locked == kLockedByAnother) {
        const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(options_.lockWait).count();
        char wait[32];
        std::snprintf(wait, sizeof wait, "%g", seconds);
        Failed(Problem::kLocked,
               "Another computer is using the recorder at " + device.name + " through " + Gateway() +
                   " (it kept it locked for the " + wait + " s this computer waited): try again when its transfer is over.",
               CardStatusOf(locked, "device_lock", 0));
      } else {
        Failed(Problem::kRefused, Gateway() + " refused device_lock to " + device.name + " (" + ErrorCodeWords(locked) + ").",
               CardStatusOf(locked, "device_lock", 0));
      }
      DropClientIfIdle();
      return -1;
    }
  } catch (const GatewayError& error) {
    GatewayFailed(error, &device, "create_link");
    DropClientIfIdle();
    return -1;
  }
  std::int32_t ud = 1;
  while (devices_.count(ud) != 0) ++ud;
  devices_[ud] = std::move(device);
  Set({kCmpl, 0, 0});
  return ud;
}

template <typename Work>
std::int32_t Driver::OnDevice(std::int32_t ud, const char* call, Work&& work) {
  const auto found = devices_.find(ud);
  if (found == devices_.end()) return Set(kDriverFailed);
  Device& device = found->second;
  if (device.lost || !client_ || client_->Broken()) {
    device.lost = true;
    return Failed(Problem::kLost,
                  "The connection to " + Gateway() + " was lost earlier in this transfer: check the gateway, then try again.",
                  kDriverFailed);
  }
  try {
    return work(*client_, device);
  } catch (const GatewayError& error) {
    return GatewayFailed(error, &device, call);
  }
}

std::int32_t Driver::ibclr(std::int32_t ud) {
  return OnDevice(ud, "device_clear", [&](CoreClient& client, const Device& device) {
    const std::int32_t error = client.Clear(device.link, device.ioTimeout, device.abortPort);
    if (error != kNoError) return DeviceRefused(error, device, "device_clear", 0);
    return Set({kCmpl, 0, 0});
  });
}

std::int32_t Driver::ibtrg(std::int32_t ud) {
  return OnDevice(ud, "device_trigger", [&](CoreClient& client, const Device& device) {
    const std::int32_t error = client.Trigger(device.link, device.ioTimeout);
    if (error != kNoError) return DeviceRefused(error, device, "device_trigger", 0);
    return Set({kCmpl, 0, 0});
  });
}

std::int32_t Driver::ibrsp(std::int32_t ud, char* poll) {
  if (poll == nullptr) return Set(kBadArgument);
  return OnDevice(ud, "device_readstb", [&](CoreClient& client, const Device& device) {
    unsigned char statusByte = 0;
    const std::int32_t error = client.ReadStatusByte(device.link, device.ioTimeout, statusByte);
    if (error != kNoError) return DeviceRefused(error, device, "device_readstb", 0);
    *poll = static_cast<char>(statusByte);
    return Set({kCmpl, 0, 1});
  });
}

std::int32_t Driver::ibwait(std::int32_t ud, std::int32_t mask) {
  return OnDevice(ud, "ibwait", [&](CoreClient&, const Device&) {
    if ((mask & ~kSatisfiedAtOnce) != 0) return Set({kErr, gpib::kEcap, 0});
    return Set({kCmpl, 0, 0});
  });
}

std::int32_t Driver::ibrd(std::int32_t ud, void* buffer, std::int32_t count) {
  if (count < 0 || (buffer == nullptr && count > 0)) return Set(kBadArgument);
  return OnDevice(ud, "device_read", [&](CoreClient& client, const Device& device) {
    char* const bytes = static_cast<char*>(buffer);
    const auto wanted = static_cast<std::uint32_t>(count);
    std::uint32_t got = 0;
    std::int32_t reason = 0;
    // A read ends at the count, or at END; a gateway that answers in pieces
    // (no reason given) is asked for exactly what is still wanted (VXI-11
    // B.6, device_read).
    while (got < wanted) {
      const ReadAnswer answer = client.Read(device.link, bytes + got, wanted - got, device.ioTimeout, device.abortPort);
      got += static_cast<std::uint32_t>(answer.count);
      reason = answer.reason;
      if (answer.error != kNoError) return DeviceRefused(answer.error, device, "device_read", static_cast<std::int32_t>(got));
      if ((reason & (kReasonEnd | kReasonRequestCount | kReasonTermChar)) != 0) break;
      if (answer.count == 0) {
        throw GatewayError(Trouble::kBadAnswer, "it answered a read with no byte and no reason to stop");
      }
    }
    const std::int32_t end = (reason & kReasonEnd) != 0 ? gpib::kIbstaEnd : 0;
    return Set({kCmpl | end, 0, static_cast<std::int32_t>(got)});
  });
}

std::int32_t Driver::ibwrt(std::int32_t ud, const void* buffer, std::int32_t count) {
  if (count < 0 || (buffer == nullptr && count > 0)) return Set(kBadArgument);
  return OnDevice(ud, "device_write", [&](CoreClient& client, const Device& device) {
    std::string_view rest(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
    const std::size_t piece = std::max(device.maxReceiveSize, kSmallestReceiveSize);
    std::int32_t sent = 0;
    // END (EOI) goes with the last byte only (VXI-11 B.6, device_write).
    do {
      const std::string_view chunk = rest.substr(0, piece);
      const bool last = chunk.size() == rest.size();
      const WriteResult result =
          client.Write(device.link, chunk, last && device.eoi ? kFlagEnd : 0, device.ioTimeout, device.abortPort);
      sent += static_cast<std::int32_t>(result.size);
      rest.remove_prefix(result.size);
      if (result.error != kNoError) return DeviceRefused(result.error, device, "device_write", sent);
      if (result.size == 0 && !chunk.empty()) {
        throw GatewayError(Trouble::kBadAnswer, "it took none of the bytes written");
      }
    } while (!rest.empty());
    return Set({kCmpl, 0, sent});
  });
}

std::int32_t Driver::ibonl(std::int32_t ud, std::int32_t v) {
  if (v != 0) return OnDevice(ud, "ibonl", [&](CoreClient&, const Device&) { return Set({kCmpl, 0, 0}); });
  const auto found = devices_.find(ud);
  if (found == devices_.end()) return Set(kDriverFailed);
  std::int32_t result = Set({kCmpl, 0, 0});
  if (!found->second.lost) {
    result = OnDevice(ud, "destroy_link", [&](CoreClient& client, const Device& device) {
      // destroy_link frees the lock too; unlocking first leaves no doubt
      // on a gateway that keeps a lock past its link.
      client.Unlock(device.link);
      const std::int32_t error = client.DestroyLink(device.link);
      if (error != kNoError) return DeviceRefused(error, device, "destroy_link", 0);
      return Set({kCmpl, 0, 0});
    });
  }
  // Offline even when the gateway failed: the handle is gone either way.
  devices_.erase(ud);
  DropClientIfIdle();
  return result;
}

}  // namespace vxi11
