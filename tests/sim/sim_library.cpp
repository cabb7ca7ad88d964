#include "tests/sim/sim_library.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <stdexcept>

extern char** environ;

namespace gpibsim::test {

std::ostream& operator<<(std::ostream& out, const Status& status) {
  return out << "{ibsta 0x" << std::hex << static_cast<std::uint32_t>(status.ibsta) << std::dec << ", iberr "
             << status.iberr << ", ibcnt " << status.ibcnt << "}";
}

namespace {

template <class T>
T Required(const SimLibrary& sim, const char* name) {
  void* address = sim.Symbol(name);
  if (address == nullptr) throw std::runtime_error(std::string("no export ") + name);
  return reinterpret_cast<T>(address);
}

}  // namespace

SimLibrary::SimLibrary(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) throw std::runtime_error(std::string("dlopen: ") + dlerror());
  ibsta_ = Required<const std::int32_t*>(*this, "user_ibsta");
  iberr_ = Required<const std::int32_t*>(*this, "user_iberr");
  ibcnt_ = Required<const std::int32_t*>(*this, "user_ibcnt");
  ibclr = Required<gpib::IbclrEntry>(*this, "ibclr");
  ibdev = Required<gpib::IbdevEntry>(*this, "ibdev");
  ibonl = Required<gpib::IbonlEntry>(*this, "ibonl");
  ibrd = Required<gpib::IbrdEntry>(*this, "ibrd");
  ibwrt = Required<gpib::IbwrtEntry>(*this, "ibwrt");
  // Left null in the variants that lack one of them.
  ibrsp = reinterpret_cast<gpib::IbrspEntry>(Symbol("ibrsp"));
  ibtrg = reinterpret_cast<gpib::IbtrgEntry>(Symbol("ibtrg"));
  ibwait = reinterpret_cast<gpib::IbwaitEntry>(Symbol("ibwait"));
  busTimeNs = Required<std::int64_t (*)()>(*this, "gpibsim_bus_time_ns");
  callCount = Required<std::int64_t (*)()>(*this, "gpibsim_call_count");
}

SimLibrary::~SimLibrary() { dlclose(handle_); }

void* SimLibrary::Symbol(const char* name) const { return dlsym(handle_, name); }

Read SimLibrary::ReadFrom(std::int32_t ud, std::int32_t count) {
  constexpr std::size_t kGuard = 8;
  Read result{{}, std::string(static_cast<std::size_t>(count) + kGuard, Read::kUnwritten)};
  const std::int32_t returned = ibrd(ud, result.buffer.data(), count);
  result.status = LastStatus();
  EXPECT_EQ(returned, result.status.ibsta) << "ibrd must return the new ibsta";
  EXPECT_TRUE(result.UnwrittenFrom(static_cast<std::size_t>(count))) << "ibrd wrote beyond the count it was given";
  return result;
}

std::int32_t SimLibrary::RequestHeader() {
  const std::int32_t command = OpenCommand();
  ibclr(command);
  ibwrt(command, "N0", 2);
  return command;
}

Transfer ShortTransfer(SimLibrary& sim, int records) {
  Transfer transfer;
  const std::int32_t data = sim.OpenData();
  sim.ibclr(data);
  for (int i = 0; i < records; ++i) transfer.records.push_back(sim.ReadFrom(data, 7).Delivered());
  const std::int32_t command = sim.RequestHeader();
  for (int i = 0; i < 27; ++i) transfer.header += sim.ReadFrom(data, 1).Delivered();
  sim.ibonl(data, 0);
  sim.ibonl(command, 0);
  return transfer;
}

void SetVariable(const char* name, const std::string& value) { ASSERT_EQ(setenv(name, value.c_str(), 1), 0) << name; }

std::vector<std::string> FileLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void SimTest::SetUp() {
  std::vector<std::string> names;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (text.rfind("GPIBSIM_", 0) == 0) names.push_back(text.substr(0, text.find('=')));
  }
  for (const auto& name : names) unsetenv(name.c_str());

  std::string pattern = (std::filesystem::temp_directory_path() / "gpibsim-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
  dir_ = pattern;
}

void SimTest::TearDown() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::filesystem::path SimTest::File(const std::string& name, const std::string& bytes) const {
  const auto where = dir_ / name;
  std::ofstream(where, std::ios::binary) << bytes;
  return where;
}

}  // namespace gpibsim::test
