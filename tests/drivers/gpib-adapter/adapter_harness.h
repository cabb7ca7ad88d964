// What the adapter's tests share: a clean environment, the adapter loaded
// as the program loads it, and the command line run through it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "gpib/gpib_entry_types.h"
#include "tests/support/run_process.h"

namespace adapter_testing {

struct Status {
  std::int32_t ibsta, iberr, ibcnt;
  bool operator==(const Status&) const = default;
};

void PrintTo(const Status& s, std::ostream* out);

// Settings of the stand-ins and the adapter that a test may change: all of
// them cleared before and after each test.
class CleanEnvironment {
 public:
  CleanEnvironment() { Clear(); }
  ~CleanEnvironment() { Clear(); }

 private:
  static void Clear();
};

// The adapter as the program loads it: by bare name from LD_LIBRARY_PATH,
// or from `file` when it names a path.
class LoadedAdapter {
 public:
  explicit LoadedAdapter(const std::string& file = "libgpib-32.so");
  ~LoadedAdapter();
  LoadedAdapter(const LoadedAdapter&) = delete;
  LoadedAdapter& operator=(const LoadedAdapter&) = delete;

  // All eleven names the program binds are there.
  bool Complete() const;
  bool IsTheSimulator() const;
  Status Current() const;
  // The adapter's line for the last call, nullopt when it has none.
  std::optional<std::string> Advice() const;

  gpib::IbdevEntry ibdev = nullptr;
  gpib::IbclrEntry ibclr = nullptr;
  gpib::IbonlEntry ibonl = nullptr;
  gpib::IbrdEntry ibrd = nullptr;
  gpib::IbwrtEntry ibwrt = nullptr;
  gpib::IbrspEntry ibrsp = nullptr;
  gpib::IbtrgEntry ibtrg = nullptr;
  gpib::IbwaitEntry ibwait = nullptr;

 private:
  void* handle_;
  const std::int32_t* ibsta_ = nullptr;
  const std::int32_t* iberr_ = nullptr;
  const std::int32_t* ibcnt_ = nullptr;
  gpib::FailureAdviceEntry advice_ = nullptr;
};

using Environment = std::map<std::string, std::optional<std::string>>;

// `program` with `arguments`, the drivers on `libraryPath` and the C
// locale, plus `environment`.
testing_support::ProcessResult RunCommandLine(const std::string& program, const std::vector<std::string>& arguments,
                                              const std::string& libraryPath, const Environment& environment = {});

// The four lines of the report of an ibdev that failed with ERR and EDVR.
std::string FailedOpenReport(std::int32_t ibcntl);

// The windows show each advice line in their own language, and a line they
// do not know in English: every line the adapter gives must be one they
// know (app/advice_box.cpp). `advice` may end with its newline.
void ExpectTheWindowsKnow(std::string advice);

}  // namespace adapter_testing
