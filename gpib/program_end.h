// How a driver or bus failure reaches the operator and ends the program.
// The core cannot show a window or decide how its front end ends the
// process, so each front end hands in its own DriverFailureUi at start-up.
#pragma once

#include <functional>
#include <string>

namespace gpib {

// A failed run must not look like success to a caller.
inline constexpr int kDriverFailureExitCode = 1;

class DriverFailureUi {
 public:
  // A modal error box; returns once the operator has dismissed it.
  virtual void ShowErrorBox(const std::string& text) = 0;
  // Ends the process at once. No caller's clean-up runs after this.
  [[noreturn]] virtual void EndProgram(int exitCode) = 0;
  // After the boxes of a failure report, the likely cause and what to do,
  // as the English line the report has already written to stderr; called
  // only when there is such a line. A front end whose operator reads
  // stderr has nothing to add, so by default nothing more is shown.
  virtual void ShowAdvice(const std::string& advice);

 protected:
  ~DriverFailureUi() = default;
};

// nullptr restores the built-in one, which writes each box to stderr and
// ends with std::exit.
void SetDriverFailureUi(DriverFailureUi* ui);

void ShowDriverErrorBox(const std::string& text);
void ShowDriverAdvice(const std::string& advice);

// The process ends from deep inside a transfer, where no destructor will
// run. Work that must not be skipped even then (removing a half-written
// temporary file) registers itself here for its lifetime.
class EndOfProgramCleanup {
 public:
  explicit EndOfProgramCleanup(std::function<void()> work);
  ~EndOfProgramCleanup();
  EndOfProgramCleanup(const EndOfProgramCleanup&) = delete;
  EndOfProgramCleanup& operator=(const EndOfProgramCleanup&) = delete;

 private:
  std::function<void()> work_;
  EndOfProgramCleanup* previous_;
  friend void RunEndOfProgramCleanups();
};

// Runs every registered clean-up once, newest first.
void RunEndOfProgramCleanups();

// Runs the clean-ups, then ends the process with kDriverFailureExitCode.
[[noreturn]] void EndProgramAfterDriverFailure();

}  // namespace gpib
