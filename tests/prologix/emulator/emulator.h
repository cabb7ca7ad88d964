// An emulator of a Prologix-compatible GPIB controller with the simulated
// Nicolet 2081 behind it, served on a pseudo-terminal (as a USB adapter's
// serial port) or on a loopback TCP port (as a GPIB-ETHERNET), for the tests
// and the benchmarks of the Prologix driver. Nothing here was checked
// against a real controller: each behaviour follows what the documents
// below say.
//
// Sources, and what each one gives:
// - Prologix GPIB-USB Controller User Manual, version 6.107 (2013), and the
//   GPIB-ETHERNET Controller User Manual, 1.6.6.0 (2013), which describe the
//   same commands:
//   - section 7 (ETHERNET 8): lines from the host end at an unescaped CR or
//     LF; a line that begins with an unescaped "++" is a command, any other
//     is data for the addressed instrument, which gets the ++eos terminator
//     appended; bytes from instruments are passed on unchanged; "the
//     firmware buffers only one character", and when the buffers are full
//     the talker is held by GPIB handshaking;
//   - 7.1: ESC before CR, LF, ESC and '+' makes them data;
//   - 8.1 to 8.22: ++addr, ++auto (read after every write when 1), ++clr
//     (selected device clear), ++eoi (EOI with the last byte written),
//     ++eos (0 CR LF, 1 CR, 2 LF, 3 nothing), ++eot_enable and ++eot_char
//     (a byte added to the output at EOI), ++loc, ++mode (1 controller, 0
//     device; a command marked CONTROLLER only does nothing in device
//     mode), ++read (until EOI with "eoi", until a given character, else
//     until the time-out), ++read_tmo_ms (1 to 3000 ms, the longest wait for
//     each character), ++savecfg (1: every change of mode, addr, auto, eoi,
//     eos, eot_enable, eot_char and read_tmo_ms is written to the EEPROM;
//     0 stops that), ++spoll, ++trg, ++ver; a setting command without a
//     value answers the value in use. Replies end in CR LF.
//   - GPIB-ETHERNET: TCP port 1234.
// - AR488 manual (Twilight-Logic/AR488, AR488-manual.pdf) and README:
//   - "Interrupting Transmission of Data": a read that would go on for ever
//     (no EOI from the instrument) stops at a command from the host;
//   - ++savecfg writes the whole configuration to the EEPROM each time,
//     whatever follows it; ++read_tmo_ms goes up to 32000; with ++eoi 1 a
//     read ends at EOI; the version answer "AR488 GPIB controller, ver.
//     0.51.09, 20/06/2022"; an unknown command answers "Unrecognized
//     command";
//   - README and "EZGPIB and the Arduino Bootloader": an Uno, Nano or Mega
//     resets when its serial port is opened and listens about a second
//     later; AR488's source prints "AR488 ready (controller)." when it is
//     built to greet (SAY_HELLO).
// - IEEE 488.2, 5.8: a device clear empties the device's output queue.
// - The settings a controller starts with are those an earlier user may
//   have left in its EEPROM (device mode, ++auto 1, no EOI, CR LF appended,
//   ++eot_enable 1): a driver must set every one it relies on.
// - Where a command stops a read, the byte the instrument had put on the
//   bus and the controller had not taken stays with the instrument: GPIB's
//   handshake takes a byte only when the listener accepts it.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/prologix/emulator/controller_model.h"
#include "tests/prologix/emulator/recorder_on_bus.h"

namespace prologix_emulator {

struct EmulatorOptions {
  ModelOptions model;
  EoiMode eoi = EoiMode::kEveryRecord;
  enum class Port { kPseudoTerminal, kTcp };
  Port port = Port::kPseudoTerminal;
  // The connection ends after this many bytes to the host; 0: never.
  std::int64_t dropAfterBytes = 0;
  // Never sleeps: a round trip takes its time and no more, and what the
  // host sends is seen at once. For the benchmarks; it keeps a core busy.
  bool preciseTiming = false;
};

class Emulator {
 public:
  explicit Emulator(EmulatorOptions options);
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  // Where the driver finds it: /dev/pts/N, or 127.0.0.1:PORT.
  const std::string& Port() const { return port_; }
  Counters counters() const;
  std::vector<std::string> BusLog() const;
  // How many times the host opened the port.
  int Opens() const;
  // The adapter is unplugged: the port goes away, and nothing answers.
  void Vanish();

 private:
  void OpenPseudoTerminal();
  void OpenTcpPort();
  void Serve();
  bool Connected();
  void Exchange(Clock::time_point deadline);
  void Disconnect();
  void Wait(int fd, short events, Clock::time_point deadline, short* revents);

  EmulatorOptions options_;
  RecorderOnBus bus_;
  ControllerModel model_;
  mutable std::mutex mutex_;
  std::string port_;
  int listenFd_ = -1;      // the pty's master, or the listening socket
  int connectionFd_ = -1;  // the pty's master, or the accepted connection
  bool connected_ = false;
  int opens_ = 0;
  std::string toHost_;
  std::int64_t bytesSent_ = 0;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace prologix_emulator
