#include "tests/drivers/vxi11/emulator/gateway_model.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "tests/drivers/vxi11/emulator/vxi11_protocol.h"

namespace vxi11_emulator {

namespace {

using Clock = GatewayModel::Clock;

constexpr std::uint32_t kMaxDeviceName = 256;
constexpr std::uint32_t kMaxSrqHandle = 40;  // opaque handle<40> of Device_EnableSrqParms
constexpr int kLargestAddress = 30;          // IEEE 488.1: primary and secondary addresses 0 to 30

Clock::time_point After(std::uint32_t milliseconds) {
  return Clock::now() + std::chrono::milliseconds(milliseconds);
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// An address field of a device name: decimal digits, 0 to 30.
bool ParseAddress(std::string_view text, int& address) {
  if (text.empty() || text.size() > 2 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), address);
  return error == std::errc() && end == text.data() + text.size() && address <= kLargestAddress;
}

std::string ErrorOnly(std::int32_t error) {
  XdrWriter out;
  out.PutInt(error);
  return out.Take();
}

std::string Result(std::int32_t error) { return " -> error " + std::to_string(error); }

}  // namespace

GatewayModel::GatewayModel(const Options& options) : options_(options), recorder_(options.eoi, options.after) {
  otherLockHeld_ = options.lockedByOtherClient;
  if (otherLockHeld_ && options.otherLockFor.count() >= 0) otherLockUntil_ = Clock::now() + options.otherLockFor;
}

int GatewayModel::OpenChannel() {
  std::lock_guard guard(mutex_);
  const int channel = nextChannel_++;
  channels_[channel] = {};
  return channel;
}

// A link lives on the connection that made it: when that connection goes,
// so do its links and their locks, as destroy_link would (VXI-11 B.4, the
// core channel; a gateway must not keep a vanished client's lock).
void GatewayModel::CloseChannel(int channel) {
  std::lock_guard guard(mutex_);
  std::vector<std::int32_t> gone;
  for (const auto& [lid, link] : links_)
    if (link.channel == channel) gone.push_back(lid);
  for (const std::int32_t lid : gone) DestroyLink(lid);
  channels_.erase(channel);
  changed_.notify_all();
}

void GatewayModel::DestroyLink(std::int32_t lid) {
  for (auto it = lockOwner_.begin(); it != lockOwner_.end();)
    it = it->second == lid ? lockOwner_.erase(it) : std::next(it);
  links_.erase(lid);
}

GatewayModel::Link* GatewayModel::FindLink(int channel, std::int32_t lid) {
  const auto it = links_.find(lid);
  if (it == links_.end() || it->second.channel != channel) return nullptr;
  return &it->second;
}

bool GatewayModel::DevicePresent(const Link& link) const {
  return link.secondary < 0 &&
         std::find(options_.listeners.begin(), options_.listeners.end(), link.primary) != options_.listeners.end();
}

bool GatewayModel::LockedByOther(const Link& link) const {
  if (otherLockHeld_ && Clock::now() < otherLockUntil_ && link.primary >= 0) return true;
  const auto owner = lockOwner_.find(DeviceKey(link));
  return owner != lockOwner_.end() && owner->second != link.lid;
}

// VXI-11 B.6, the lock_timeout and the waitlock flag of every call that
// touches the device: without waitlock a lock held through another link
// answers 11 at once; with it the call waits up to lock_timeout for the
// lock to go, then answers 11. create_link's lockDevice always waits.
std::int32_t GatewayModel::WaitForLock(Lock& lock, std::int32_t lid, bool wait, std::uint32_t timeoutMs) {
  const Clock::time_point deadline = After(timeoutMs);
  for (;;) {
    const auto it = links_.find(lid);
    if (it == links_.end()) return kInvalidLinkIdentifier;
    if (it->second.abortRequested || shutdown_) return kAbort;
    if (!LockedByOther(it->second)) return kNoError;
    if (!wait || Clock::now() >= deadline) return kDeviceLockedByAnotherLink;
    Clock::time_point wake = deadline;
    if (otherLockHeld_) wake = std::min(wake, otherLockUntil_);
    WaitUntil(lock, wake);
  }
}

std::string GatewayModel::CoreCall(int channel, Call call, XdrReader& args, bool& garbage, int extraBytes,
                                   std::string& log) {
  Lock lock(mutex_);
  garbage = false;
  log = CallName(call);
  if (call == Call::kCreateLink) {
    std::int32_t lid = 0;
    const std::int32_t error = CreateLink(lock, channel, args, garbage, lid, log);
    if (garbage) return {};
    XdrWriter out;
    out.PutInt(error);
    out.PutInt(lid);
    out.PutUint(abortPort_);
    out.PutUint(error == kNoError ? options_.maxRecvSize : 0);
    log += Result(error) + (error == kNoError ? " lid " + std::to_string(lid) : "");
    return out.Take();
  }
  if (call == Call::kCreateIntrChan || call == Call::kDestroyIntrChan) {
    // VXI-11 B.6, create_intr_chan and destroy_intr_chan: one interrupt
    // channel per core channel (29 when it is there already, 6 when there
    // is none to destroy); a gateway without one answers 8.
    if (call == Call::kCreateIntrChan) {
      for (int i = 0; i < 5; ++i) args.GetUint();  // hostAddr, hostPort, progNum, progVers, progFamily
    }
    if (!args.Ok() || args.Remaining() != 0) return garbage = true, std::string{};
    Channel& state = channels_[channel];
    std::int32_t error = kNoError;
    if (!options_.interruptChannel)
      error = kOperationNotSupported;
    else if (call == Call::kCreateIntrChan)
      error = state.interruptChannel ? kChannelAlreadyEstablished : (state.interruptChannel = true, kNoError);
    else
      error = state.interruptChannel ? (state.interruptChannel = false, kNoError) : kChannelNotEstablished;
    log += Result(error);
    return ErrorOnly(error);
  }

  // Every other call names its link first.
  const std::int32_t lid = args.GetInt();
  if (!args.Ok()) return garbage = true, std::string{};
  log += " lid " + std::to_string(lid);
  Link* link = FindLink(channel, lid);
  if (call == Call::kDestroyLink || call == Call::kDeviceUnlock) {
    if (args.Remaining() != 0) return garbage = true, std::string{};
    std::int32_t error = kNoError;
    if (link == nullptr) {
      error = kInvalidLinkIdentifier;
    } else if (call == Call::kDestroyLink) {
      DestroyLink(lid);
      changed_.notify_all();
    } else {
      // VXI-11 B.6, device_unlock: 12 when this link holds no lock.
      const auto owner = lockOwner_.find(DeviceKey(*link));
      if (owner == lockOwner_.end() || owner->second != lid) {
        error = kNoLockHeldByThisLink;
      } else {
        lockOwner_.erase(owner);
        changed_.notify_all();
      }
    }
    log += Result(error);
    return ErrorOnly(error);
  }

  // The call is under way on its link until it answers: device_abort may end it.
  struct UnderWay {
    UnderWay(GatewayModel& m, std::int32_t l) : model(m), lid(l) {}
    UnderWay(const UnderWay&) = delete;
    UnderWay& operator=(const UnderWay&) = delete;
    GatewayModel& model;
    std::int32_t lid;
    ~UnderWay() {
      if (const auto it = model.links_.find(lid); it != model.links_.end()) it->second.callUnderWay = false;
    }
  };
  std::optional<UnderWay> underWay;
  if (link != nullptr) {
    link->callUnderWay = true;
    link->abortRequested = false;
    underWay.emplace(*this, lid);
  }
  switch (call) {
    case Call::kDeviceWrite: return DeviceWrite(lock, lid, link, args, garbage, log);
    case Call::kDeviceRead: return DeviceRead(lock, lid, link, args, garbage, extraBytes, log);
    case Call::kDeviceLock: {
      const std::int32_t error = DeviceLock(lock, lid, link, args, garbage, log);
      return garbage ? std::string{} : ErrorOnly(error);
    }
    case Call::kDeviceEnableSrq: {
      // Accepted; the recorder never asks for service, so no device_intr_srq follows.
      args.GetBool();
      args.GetOpaque(kMaxSrqHandle);
      if (!args.Ok() || args.Remaining() != 0) return garbage = true, std::string{};
      const std::int32_t error = link == nullptr ? kInvalidLinkIdentifier : kNoError;
      log += Result(error);
      return ErrorOnly(error);
    }
    case Call::kDeviceDoCmd: {
      // VXI-11 B.6, device_docmd: a gateway may support none of the
      // commands; this one does not (8).
      for (int i = 0; i < 4; ++i) args.GetUint();  // flags, io_timeout, lock_timeout, cmd
      args.GetBool();
      args.GetUint();
      args.GetOpaque();
      if (!args.Ok() || args.Remaining() != 0) return garbage = true, std::string{};
      const std::int32_t error = link == nullptr ? kInvalidLinkIdentifier : kOperationNotSupported;
      log += Result(error);
      XdrWriter out;
      out.PutInt(error);
      out.PutOpaque({});
      return out.Take();
    }
    default: {
      std::int32_t stb = 0;
      const std::int32_t error = GenericCall(lock, lid, link, call, args, garbage, stb, log);
      if (garbage) return {};
      XdrWriter out;
      out.PutInt(error);
      if (call == Call::kDeviceReadStb) out.PutUint(static_cast<std::uint32_t>(stb));
      return out.Take();
    }
  }
}

// VXI-11 B.6, create_link; the device names of a GPIB gateway, VXI-11.2:
// "gpib0" (the interface itself), "gpib0,14", "gpib0,14,3" (a secondary
// address). Which error a wrong name gets is not said there: an unknown
// interface answers Options::unknownInterfaceError, an address that is not
// 0 to 30 answers 21 (invalid address).
std::int32_t GatewayModel::CreateLink(Lock& lock, int channel, XdrReader& args, bool& garbage, std::int32_t& lid,
                                      std::string& log) {
  args.GetInt();  // clientId: the client's own value, not used by the device
  const bool lockDevice = args.GetBool();
  const std::uint32_t lockTimeout = args.GetUint();
  std::string device = args.GetOpaque(kMaxDeviceName);
  if (!args.Ok() || args.Remaining() != 0) return garbage = true, 0;
  log += " " + device + " lock=" + (lockDevice ? "1" : "0");
  for (const auto& [alias, name] : options_.aliases)
    if (SameName(device, alias)) device = name;

  std::vector<std::string_view> fields;
  std::string_view rest = device;
  for (;;) {
    const std::size_t comma = rest.find(',');
    fields.push_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (!SameName(fields[0], options_.interfaceName)) return options_.unknownInterfaceError;
  Link link;
  link.channel = channel;
  link.device = device;
  if (fields.size() > 3 || (fields.size() >= 2 && !ParseAddress(fields[1], link.primary)) ||
      (fields.size() == 3 && !ParseAddress(fields[2], link.secondary)))
    return kInvalidAddress;
  if (link.primary >= 0 && !DevicePresent(link) && options_.absentDeviceLinkError != kNoError)
    return options_.absentDeviceLinkError;

  link.lid = nextLid_++;
  const bool firstToRecorder =
      link.primary == prologix_emulator::RecorderOnBus::kDataAddress && DevicePresent(link) &&
      std::none_of(links_.begin(), links_.end(), [&](const auto& entry) { return entry.second.primary == link.primary; });
  links_[link.lid] = link;
  if (lockDevice) {
    const std::int32_t error = WaitForLock(lock, link.lid, true, lockTimeout);
    if (error != kNoError) {
      links_.erase(link.lid);
      return error;
    }
    lockOwner_[DeviceKey(link)] = link.lid;
  }
  // The recorder starts a conversation when its data address is first
  // opened, as the simulated driver does at ibdev.
  if (firstToRecorder) {
    recorder_.Start();
    ++busChanges_;
  }
  ++counters_.linksCreated;
  lid = link.lid;
  return kNoError;
}

// VXI-11 B.6, device_write: the data go to the device, the last byte with
// END (EOI) when the END flag is set; more than maxRecvSize bytes is a
// parameter error (5). No listener at the address: Options::absentDeviceError.
std::string GatewayModel::DeviceWrite(Lock& lock, std::int32_t lid, Link* link, XdrReader& args, bool& garbage,
                                      std::string& log) {
  const std::uint32_t ioTimeout = args.GetUint();
  const std::uint32_t lockTimeout = args.GetUint();
  const std::int32_t flags = args.GetInt();
  const std::string data = args.GetOpaque();
  if (!args.Ok() || args.Remaining() != 0) return garbage = true, std::string{};
  log += " " + std::to_string(data.size()) + " bytes" + ((flags & kFlagEnd) != 0 ? " END" : "");
  std::int32_t error = kNoError;
  std::uint32_t size = 0;
  if (link == nullptr) {
    error = kInvalidLinkIdentifier;
  } else if (data.size() > options_.maxRecvSize) {
    error = kParameterError;
  } else if ((error = WaitForLock(lock, lid, (flags & kFlagWaitLock) != 0, lockTimeout)) != kNoError) {
  } else if (link->primary < 0) {
    error = kOperationNotSupported;
  } else if (!DevicePresent(*link)) {
    error = AbsentDevice(lock, lid, ioTimeout);
  } else {
    recorder_.Listen(link->primary, data, (flags & kFlagEnd) != 0);
    ++busChanges_;
    changed_.notify_all();
    size = static_cast<std::uint32_t>(data.size());
    counters_.bytesWritten += size;
  }
  log += Result(error);
  XdrWriter out;
  out.PutInt(error);
  out.PutUint(size);
  return out.Take();
}

// No device takes the bytes: an I/O error at once, or a handshake that never
// completes and times out after io_timeout.
std::int32_t GatewayModel::AbsentDevice(Lock& lock, std::int32_t lid, std::uint32_t ioTimeout) {
  if (options_.absentDeviceError != kIoTimeout) return options_.absentDeviceError;
  const Clock::time_point deadline = After(ioTimeout);
  for (;;) {
    const auto it = links_.find(lid);
    if (it == links_.end() || it->second.abortRequested || shutdown_) return kAbort;
    if (Clock::now() >= deadline) return kIoTimeout;
    WaitUntil(lock, deadline);
  }
}

// VXI-11 B.6, device_read: bytes come until requestSize of them (REQCNT),
// a byte with END, i.e. EOI (END), or termChar when the termchrset flag is
// set (CHR); whichever come together are all set in reason. Nothing more
// within io_timeout ends the read with 15; device_abort ends it with 23.
std::string GatewayModel::DeviceRead(Lock& lock, std::int32_t lid, Link* link, XdrReader& args, bool& garbage,
                                     int extraBytes, std::string& log) {
  const std::uint32_t requestSize = args.GetUint();
  const std::uint32_t ioTimeout = args.GetUint();
  const std::uint32_t lockTimeout = args.GetUint();
  const std::int32_t flags = args.GetInt();
  const auto termChar = static_cast<unsigned char>(args.GetInt() & 0xFF);
  if (!args.Ok() || args.Remaining() != 0) return garbage = true, std::string{};
  log += " " + std::to_string(requestSize);
  std::int32_t error = kNoError;
  std::int32_t reason = 0;
  std::string data;
  if (link == nullptr) {
    error = kInvalidLinkIdentifier;
  } else if ((error = WaitForLock(lock, lid, (flags & kFlagWaitLock) != 0, lockTimeout)) != kNoError) {
  } else if (link->primary < 0) {
    error = kOperationNotSupported;
  } else {
    const int primary = link->primary;
    const bool present = DevicePresent(*link);
    // A faulty gateway that sends more than asked takes the next bytes off
    // the bus regardless of the ends they carry.
    const std::size_t wanted = static_cast<std::size_t>(requestSize) + static_cast<std::size_t>(extraBytes);
    const Clock::time_point deadline = After(ioTimeout);
    std::uint64_t seen = busChanges_;
    while (data.size() < wanted) {
      const auto byte = present ? recorder_.Peek(primary) : std::nullopt;
      if (byte) {
        recorder_.Take();
        data.push_back(static_cast<char>(byte->value));
        if (extraBytes > 0) continue;
        if (byte->eoi) reason |= kReasonEnd;
        if ((flags & kFlagTermCharSet) != 0 && byte->value == termChar) reason |= kReasonTermChar;
        if (reason != 0) break;
        continue;
      }
      const auto it = links_.find(lid);
      if (it == links_.end() || it->second.abortRequested || shutdown_) {
        error = kAbort;
        break;
      }
      if (Clock::now() >= deadline) {
        error = kIoTimeout;
        break;
      }
      WaitUntil(lock, deadline, [&] {
        const auto found = links_.find(lid);
        return busChanges_ != seen || shutdown_ || found == links_.end() || found->second.abortRequested;
      });
      seen = busChanges_;
    }
    if (data.size() >= requestSize) reason |= kReasonRequestCount;
    if (error != kNoError) {
      reason = 0;
      if (!options_.partialDataOnTimeout) data.clear();
    }
    counters_.bytesRead += static_cast<std::int64_t>(data.size());
  }
  log += Result(error) + " reason " + std::to_string(reason) + " " + std::to_string(data.size()) + " bytes";
  XdrWriter out;
  out.PutInt(error);
  out.PutInt(reason);
  out.PutOpaque(data);
  return out.Take();
}

// VXI-11 B.6, device_readstb, device_trigger, device_clear, device_remote,
// device_local (Device_GenericParms). REN is the bus's, so remote and local
// always succeed; the others address the device and fail as a write does
// when nobody is there. The recorder's status byte is 0: it never asks
// for service.
std::int32_t GatewayModel::GenericCall(Lock& lock, std::int32_t lid, Link* link, Call call, XdrReader& args,
                                       bool& garbage, std::int32_t& stb, std::string& log) {
  const std::int32_t flags = args.GetInt();
  const std::uint32_t lockTimeout = args.GetUint();
  const std::uint32_t ioTimeout = args.GetUint();
  if (!args.Ok() || args.Remaining() != 0) return garbage = true, 0;
  std::int32_t error = kNoError;
  stb = 0;
  if (link == nullptr) {
    error = kInvalidLinkIdentifier;
  } else if ((error = WaitForLock(lock, lid, (flags & kFlagWaitLock) != 0, lockTimeout)) != kNoError) {
  } else if (call == Call::kDeviceRemote || call == Call::kDeviceLocal) {
  } else if (link->primary < 0) {
    error = call == Call::kDeviceReadStb ? kOperationNotSupported : kNoError;
  } else if (!DevicePresent(*link)) {
    error = AbsentDevice(lock, lid, ioTimeout);
  } else if (call == Call::kDeviceClear) {
    recorder_.DeviceClear(link->primary);
    ++busChanges_;
    changed_.notify_all();
  }
  log += Result(error);
  return error;
}

// VXI-11 B.6, device_lock: the lock is the device's, one holder at a time;
// waitlock waits up to lock_timeout for it. A link that holds it already
// is answered 11 too: the lock does not count.
std::int32_t GatewayModel::DeviceLock(Lock& lock, std::int32_t lid, Link* link, XdrReader& args, bool& garbage,
                                      std::string& log) {
  const std::int32_t flags = args.GetInt();
  const std::uint32_t lockTimeout = args.GetUint();
  if (!args.Ok() || args.Remaining() != 0) return garbage = true, 0;
  std::int32_t error = kNoError;
  if (link == nullptr) {
    error = kInvalidLinkIdentifier;
  } else if (const auto owner = lockOwner_.find(DeviceKey(*link)); owner != lockOwner_.end() && owner->second == lid) {
    error = kDeviceLockedByAnotherLink;
  } else if ((error = WaitForLock(lock, lid, (flags & kFlagWaitLock) != 0, lockTimeout)) == kNoError) {
    lockOwner_[DeviceKey(links_.at(lid))] = lid;
  }
  log += Result(error);
  return error;
}

// VXI-11 B.6, device_abort (abort channel): ends the call under way on the
// link with error 23; a link with nothing under way is answered 0 all the
// same; an unknown link 4.
std::int32_t GatewayModel::Abort(std::int32_t lid, std::string& log) {
  std::lock_guard guard(mutex_);
  log = "device_abort lid " + std::to_string(lid);
  const auto it = links_.find(lid);
  std::int32_t error = kNoError;
  if (it == links_.end()) {
    error = kInvalidLinkIdentifier;
  } else if (it->second.callUnderWay) {
    it->second.abortRequested = true;
    ++counters_.aborts;
    changed_.notify_all();
  }
  log += Result(error);
  return error;
}

std::string GatewayModel::ErrorResults(Call call, std::int32_t error, std::uint16_t abortPort) {
  XdrWriter out;
  out.PutInt(error);
  switch (call) {
    case Call::kCreateLink:
      out.PutInt(0);
      out.PutUint(abortPort);
      out.PutUint(0);
      break;
    case Call::kDeviceWrite: out.PutUint(0); break;
    case Call::kDeviceRead:
      out.PutInt(0);
      out.PutOpaque({});
      break;
    case Call::kDeviceReadStb: out.PutUint(0); break;
    case Call::kDeviceDoCmd: out.PutOpaque({}); break;
    default: break;
  }
  return out.Take();
}

void GatewayModel::ReleaseOtherClientLock() {
  std::lock_guard guard(mutex_);
  otherLockHeld_ = false;
  changed_.notify_all();
}

void GatewayModel::Shutdown() {
  std::lock_guard guard(mutex_);
  shutdown_ = true;
  changed_.notify_all();
}

Counters GatewayModel::counters() const {
  std::lock_guard guard(mutex_);
  Counters counters = counters_;
  counters.linksOpen = static_cast<std::int64_t>(links_.size());
  counters.locksHeld = static_cast<std::int64_t>(lockOwner_.size());
  counters.waiting = waiting_;
  return counters;
}

void GatewayModel::CountConnection() {
  std::lock_guard guard(mutex_);
  ++counters_.connections;
}

void GatewayModel::CountCall() {
  std::lock_guard guard(mutex_);
  ++counters_.calls;
}

}  // namespace vxi11_emulator
