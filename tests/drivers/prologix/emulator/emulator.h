// An emulator of a Prologix-compatible GPIB controller with the simulated
// Nicolet 2081 behind it, served on a pseudo-terminal (as a USB adapter's
// serial port) or on a loopback TCP port (as a GPIB-ETHERNET), for the tests
// and the benchmarks of the Prologix driver. Nothing here was checked
// against a real controller: each behaviour follows what the sources below
// say, the firmware's own source first where there is one.
//
// Sources, and what each one gives:
// - AR488's source (Twilight-Logic/AR488 on GitHub, src/AR488, release
//   0.53.04, and the archived 0.48.28, 0.49.14 and 0.51.09):
//   - AR488.ino, loop() and serialIn_h(): the firmware takes bytes from
//     its serial port only between commands; parseInput(): ESC escaping,
//     a line ends at an unescaped CR or LF, a line starting with "++" is a
//     command, a parse buffer of 128 bytes (a full buffer of data goes to
//     the instrument as it is); with ++verbose on, every byte but LF is
//     echoed as it is parsed, a line end comes before a command's answer
//     and "> " after it; ++verbose toggles and answers "Verbose: ON" or
//     "Verbose: OFF"; getCmd(): an unknown command, or one not for the
//     current mode, answers "Unrecognized command";
//   - AR488_GPIBbus.cpp, receiveData() and readByte(): a read never looks
//     at the serial port: it ends at EOI (with ++read eoi, or whenever
//     ++eoi is 1), at a given character, at the ++eor terminator (CR LF by
//     default) when EOI is not looked for, or when the talker has sent
//     nothing for ++read_tmo_ms (up to 32000); at EOI it prints the
//     ++eot_char when ++eot_enable is 1;
//   - ver_h(): ++ver answers the text set by ++id verstr when there is
//     one, ++ver real always the firmware's own "AR488 GPIB controller,
//     ver. 0.53.04, 13/04/2025";
//   - save_h(): ++savecfg, whatever follows it, writes the whole
//     configuration to the EEPROM;
//   - startControllerMode(), sendAllClear(): ++mode 1 waits twice 40 ms
//     and asserts IFC;
//   - setup(), read_h(), sendToInstrument(), hflags_h(): the ++flags bits
//     print "AR488~RDY" (no line end) at start, "Read^OK" after a read,
//     "Send^OK" after data; SAY_HELLO prints "AR488 ready (controller).";
//   - the settings a controller starts with are those in its EEPROM: an
//     earlier user's;
//   - 0.51.09's sendData() raises EOI on its own after the last byte, not
//     with it (the issue fixed in 0.51.26).
//   The Arduino core's serial receive buffer holds 64 bytes, one of them
//   never used; what comes while it is full is dropped. An Uno, Nano or
//   Mega resets when its port is opened and listens about a second later.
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
//   The manual does not say whether a byte from the host stops a read
//   under way, nor what ++ver does with a parameter: both ways are
//   settings here.
// - The Prologix GPIB-USB's USB chip: see usb_chip.h.
// - IEEE 488.2, 5.8: a device clear empties the device's output queue.
// - Where a read stops, the byte the instrument had put on the bus and the
//   controller had not taken stays with the instrument: GPIB's handshake
//   takes a byte only when the listener accepts it.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/drivers/prologix/emulator/controller_model.h"
#include "tests/drivers/prologix/emulator/recorder_on_bus.h"

namespace prologix_emulator {

struct EmulatorOptions {
  ModelOptions model;
  EoiMode eoi = EoiMode::kEveryRecord;
  AfterOutput after = AfterOutput::kTalksOn;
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
