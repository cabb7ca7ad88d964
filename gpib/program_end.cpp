#include "gpib/program_end.h"

#include <cstdio>
#include <cstdlib>

namespace gpib {

namespace {

class ConsoleFailureUi final : public DriverFailureUi {
 public:
  void ShowErrorBox(const std::string& text) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  }
  [[noreturn]] void EndProgram(int exitCode) override { std::exit(exitCode); }
};

ConsoleFailureUi consoleUi;
DriverFailureUi* currentUi = &consoleUi;

// Newest registration first; registrations live on the stack of the
// transfer, so a plain intrusive list is enough.
EndOfProgramCleanup* newestCleanup = nullptr;

}  // namespace

void SetDriverFailureUi(DriverFailureUi* ui) {
  currentUi = ui != nullptr ? ui : &consoleUi;
}

void DriverFailureUi::ShowAdvice(const std::string&) {}

void ShowDriverErrorBox(const std::string& text) {
  currentUi->ShowErrorBox(text);
}

void ShowDriverAdvice(const std::string& advice) {
  currentUi->ShowAdvice(advice);
}

EndOfProgramCleanup::EndOfProgramCleanup(std::function<void()> work)
    : work_(std::move(work)), previous_(newestCleanup) {
  newestCleanup = this;
}

EndOfProgramCleanup::~EndOfProgramCleanup() {
  // Registrations are scoped, so they end in reverse order; a cleanup that
  // has already run has unlinked itself.
  if (newestCleanup == this) newestCleanup = previous_;
}

void RunEndOfProgramCleanups() {
  while (newestCleanup != nullptr) {
    EndOfProgramCleanup* cleanup = newestCleanup;
    newestCleanup = cleanup->previous_;
    if (cleanup->work_) cleanup->work_();
  }
}

void EndProgramAfterDriverFailure() {
  RunEndOfProgramCleanups();
  currentUi->EndProgram(kDriverFailureExitCode);
  // A front end whose EndProgram came back must not let the transfer go on
  // with an unbound driver.
  std::abort();
}

}  // namespace gpib
