// Loads the simulated driver by path and drives it through the same entry
// types the program uses.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "gpib/gpib_entry_types.h"
#include "sim/sim_config.h"
#include "sim/status_names.h"

// Within the simulator's namespace: its status names and its default header
// are the ones the tests expect.
namespace gpibsim::test {

struct Status {
  std::int32_t ibsta;
  std::int32_t iberr;
  std::int32_t ibcnt;
  bool operator==(const Status&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Status& status);

// One ibrd: the status it left and its whole buffer, which starts out
// filled with kUnwritten so that stray writes show.
struct Read {
  static constexpr char kUnwritten = '\xA5';
  Status status;
  std::string buffer;

  std::string Delivered() const { return buffer.substr(0, static_cast<std::size_t>(status.ibcnt)); }
  bool UnwrittenFrom(std::size_t index) const {
    return buffer.find_first_not_of(kUnwritten, index) == std::string::npos;
  }
};

class SimLibrary {
 public:
  explicit SimLibrary(const std::string& path = GPIBSIM_LIBRARY);
  ~SimLibrary();
  SimLibrary(const SimLibrary&) = delete;
  SimLibrary& operator=(const SimLibrary&) = delete;

  // nullptr when the library lacks the name.
  void* Symbol(const char* name) const;
  Status LastStatus() const { return {*ibsta_, *iberr_, *ibcnt_}; }

  gpib::IbclrEntry ibclr;
  gpib::IbdevEntry ibdev;
  gpib::IbonlEntry ibonl;
  gpib::IbrdEntry ibrd;
  gpib::IbrspEntry ibrsp;
  gpib::IbtrgEntry ibtrg;
  gpib::IbwaitEntry ibwait;
  gpib::IbwrtEntry ibwrt;
  std::int64_t (*busTimeNs)();
  std::int64_t (*callCount)();

  // The program's calls, with its addresses and settings.
  std::int32_t OpenData() { return ibdev(0, 14, 0, 11, 1, 0); }
  std::int32_t OpenCommand() { return ibdev(0, 15, 0, 13, 1, 0); }
  Read ReadFrom(std::int32_t ud, std::int32_t count);
  // Opens the command address and sends "N0"; returns its handle.
  std::int32_t RequestHeader();

 private:
  void* handle_;
  const std::int32_t* ibsta_;
  const std::int32_t* iberr_;
  const std::int32_t* ibcnt_;
};

// The start of a default-sized transfer: the first records and the header.
struct Transfer {
  std::vector<std::string> records;
  std::string header;
  bool operator==(const Transfer&) const = default;
};
Transfer ShortTransfer(SimLibrary& sim, int records);

// Each test starts without GPIBSIM_ variables and with its own folder.
class SimTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path File(const std::string& name, const std::string& bytes) const;
  std::filesystem::path Path(const std::string& name) const { return dir_ / name; }

 private:
  std::filesystem::path dir_;
};

void SetVariable(const char* name, const std::string& value);
std::vector<std::string> FileLines(const std::filesystem::path& path);

}  // namespace gpibsim::test
