#include "tests/drivers/gpib-adapter/adapter_harness.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef NICOLET_WINDOW_ADVICE
#include "app/advice_box.h"
#endif

namespace adapter_testing {

// ibsta is printed in hex so gtest failure messages show its bits, for example "{ibsta 0x100,
// iberr 0, ibcnt 3}".
void PrintTo(const Status& s, std::ostream* out) {
  *out << "{ibsta 0x" << std::hex << s.ibsta << std::dec << ", iberr " << s.iberr << ", ibcnt " << s.ibcnt << "}";
}

// Each of the five names is unset. This runs at construction and destruction, so a variable one
// test sets cannot reach the next.
void CleanEnvironment::Clear() {
  for (const char* name :
       {"GPIB_ADAPTER_BACKEND", "GPIB_ADAPTER_TEST_ROOT", "GPIB_PROLOGIX", "IB_CONFIG", "GPIBSTANDIN_BOARD_OFFLINE"}) {
    unsetenv(name);
  }
}

// RTLD_NOW resolves every symbol at load time, so an unresolvable dependency fails here and not at
// a later call. When dlopen fails, every pointer stays null, Complete returns false, and dlerror
// holds the reason.
LoadedAdapter::LoadedAdapter(const std::string& file) : handle_(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) return;
  ibsta_ = static_cast<const std::int32_t*>(dlsym(handle_, "user_ibsta"));
  iberr_ = static_cast<const std::int32_t*>(dlsym(handle_, "user_iberr"));
  ibcnt_ = static_cast<const std::int32_t*>(dlsym(handle_, "user_ibcnt"));
  ibdev = reinterpret_cast<gpib::IbdevEntry>(dlsym(handle_, "ibdev"));
  ibclr = reinterpret_cast<gpib::IbclrEntry>(dlsym(handle_, "ibclr"));
  ibonl = reinterpret_cast<gpib::IbonlEntry>(dlsym(handle_, "ibonl"));
  ibrd = reinterpret_cast<gpib::IbrdEntry>(dlsym(handle_, "ibrd"));
  ibwrt = reinterpret_cast<gpib::IbwrtEntry>(dlsym(handle_, "ibwrt"));
  ibrsp = reinterpret_cast<gpib::IbrspEntry>(dlsym(handle_, "ibrsp"));
  ibtrg = reinterpret_cast<gpib::IbtrgEntry>(dlsym(handle_, "ibtrg"));
  ibwait = reinterpret_cast<gpib::IbwaitEntry>(dlsym(handle_, "ibwait"));
  // The advice entry is not required by Complete. An adapter without it is still complete, and
  // Advice then returns nullopt.
  advice_ = reinterpret_cast<gpib::FailureAdviceEntry>(dlsym(handle_, "gpib_failure_advice"));
}

LoadedAdapter::~LoadedAdapter() {
  if (handle_ != nullptr) dlclose(handle_);
}

bool LoadedAdapter::Complete() const {
  return handle_ != nullptr && ibsta_ && iberr_ && ibcnt_ && ibdev && ibclr && ibonl && ibrd && ibwrt && ibrsp &&
         ibtrg && ibwait;
}

// This looks for a symbol only the simulator exports. Call it only after Complete has confirmed
// that the handle is open.
bool LoadedAdapter::IsTheSimulator() const { return dlsym(handle_, "gpibsim_call_count") != nullptr; }

// It reads the three variables at the moment of the call, so it must come right after the call
// being checked. It dereferences without checking and needs Complete to be true.
Status LoadedAdapter::Current() const { return {*ibsta_, *iberr_, *ibcnt_}; }

std::optional<std::string> LoadedAdapter::Advice() const {
  const char* line = advice_ != nullptr ? advice_() : nullptr;
  // A missing advice entry and a null line are both reported as nullopt.
  return line != nullptr ? std::optional<std::string>(line) : std::nullopt;
}

testing_support::ProcessResult RunCommandLine(const std::string& program, const std::vector<std::string>& arguments,
                                              const std::string& libraryPath, const Environment& environment) {
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // The defaults are set first, then each entry of `environment` replaces the value of the same
  // name. So a caller's LD_LIBRARY_PATH would override libraryPath.
  Environment all = {{"LD_LIBRARY_PATH", libraryPath}, {"LC_ALL", "C"}};
  for (const auto& [name, value] : environment) all[name] = value;
  return testing_support::RunProcess(argv, all);
}

// Only the ibcntl line varies. The tests pass, for example, ELIBACC when no driver could be
// loaded.
std::string FailedOpenReport(std::int32_t ibcntl) {
  return "1-ibdev error  ibsta = $8000  iberr = 0\nibsta ===>   ERR\niberr ===>   EDVR\nibcntl = " +
         std::to_string(ibcntl) + "\n";
}

void ExpectTheWindowsKnow(std::string advice) {
  // One trailing newline is stripped, so the windows' text is looked up by the bare line.
  if (!advice.empty() && advice.back() == '\n') advice.pop_back();
#ifdef NICOLET_WINDOW_ADVICE
  // A line the windows do not know comes back unchanged in English, so a different result shows
  // the line is known. Without NICOLET_WINDOW_ADVICE this function checks nothing.
  EXPECT_NE(app::AdviceBoxText(advice), advice) << "the windows would show this line in English";
#endif
}

}  // namespace adapter_testing
