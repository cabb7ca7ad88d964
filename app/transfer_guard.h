// What the window does with a request that reaches it while a transfer
// runs. The transfer lets the system's messages through, so a command or a
// request to close can arrive in the middle of it: no command starts until
// the transfer has ended, and a close is carried out once it has, so that
// the transfer finishes, the file is kept and the instrument is released
// before the driver is unloaded.
#pragma once

namespace app {

class TransferGuard {
 public:
  // Marks a transfer as running for its lifetime.
  class Running {
   public:
    explicit Running(TransferGuard& guard) : guard_(guard) { guard_.running_ = true; }
    ~Running() { guard_.running_ = false; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    TransferGuard& guard_;
  };

  bool TransferRunning() const { return running_; }
  bool CommandAllowed() const { return !running_; }

  // A request to close the window: true when it closes now, false during a
  // transfer, which keeps the request for its end.
  bool CloseNow();

  // Once the transfer has ended: whether a close was asked for meanwhile.
  // The request is forgotten.
  bool TakeCloseRequest();

  // A click on a push button: `command` runs unless a transfer is running
  // (a click that comes with the system's messages then starts nothing);
  // a close asked for during the command's transfer runs after it, and
  // after its error report, through `close`.
  template <typename Command, typename Close>
  void RunCommand(Command&& command, Close&& close) {
    if (!CommandAllowed()) return;
    command();
    if (TakeCloseRequest()) close();
  }

 private:
  bool running_ = false;
  bool closeRequested_ = false;
};

}  // namespace app
