// The Prologix GPIB-32.dll beside the real command line, as an operator
// puts it there: where it takes its port from (GPIB_PROLOGIX, else
// prologix.conf beside it), and the one line that names the port when the
// controller cannot be reached, before the four lines of a driver failure.
// Transfers through it over a mapped COM port and over TCP run in
// scripts/test-windows.sh, where the emulated controller lives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::RunProcess;
using testing_support::ScratchDir;
using testing_support::WriteFileBytes;

constexpr char kOpenFailed[] =
    "1-ibdev error  ibsta = $8000  iberr = 0\nibsta ===>   ERR\niberr ===>   EDVR\nibcntl = 0\n";

class BesideTheProgram : public ::testing::Test {
 protected:
  BesideTheProgram() {
    std::filesystem::copy_file(CLI_PATH, dir.Path() / "nicolet2081-cli.exe");
    std::filesystem::copy_file(DLL_PATH, dir.Path() / "GPIB-32.dll");
    WriteFileBytes(dir / "wave.txt", "previous");
  }

  // The program with nothing of the simulator on its path: it finds the
  // DLL beside itself.
  testing_support::ProcessResult Run(const std::optional<std::string>& port) {
    return RunProcess({dir / "nicolet2081-cli.exe", "-r", dir / "wave.txt"},
                      {{"GPIB_PROLOGIX", port}, {"PATH", std::nullopt}, {"WINEPATH", std::nullopt}});
  }

  ScratchDir dir;
};

TEST_F(BesideTheProgram, AControllerThatCannotBeReachedIsOneLineThenADriverFailure) {
  struct Case {
    std::optional<std::string> variable;
    const char* settings;  // prologix.conf beside the DLL, nullptr for none
    std::string line;
  };
  const std::string settingsPath = (dir.Path() / "prologix.conf").string();
  const Case cases[] = {
      {"COM250", nullptr, "GPIB-32.dll: COM250 does not exist: plug in the GPIB adapter"},
      {"127.0.0.1:1", nullptr, "GPIB-32.dll: 127.0.0.1:1 refuses the connection"},
      {std::nullopt, nullptr, "GPIB-32.dll: no GPIB adapter port is named: set GPIB_PROLOGIX to it"},
      {std::nullopt, "# the bench's adapter\r\nport = COM251\r\n", "GPIB-32.dll: COM251 does not exist"},
      {"COM252", "port = COM251\r\n", "GPIB-32.dll: COM252 does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::filesystem::remove(settingsPath);
    if (c.settings != nullptr) WriteFileBytes(settingsPath, c.settings);
    const auto result = Run(c.variable);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.rfind(c.line, 0), 0u) << result.err;
    // The same line again after the boxes, as the advice a window shows.
    const std::string told = result.err.substr(0, result.err.find('\n'));
    EXPECT_EQ(result.err.substr(told.size() + 1),
              std::string(kOpenFailed) + told.substr(std::string("GPIB-32.dll: ").size()) + "\n")
        << result.err;
    EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), "previous");
  }
}

TEST_F(BesideTheProgram, AnUnusableSettingIsNamedWithItsLine) {
  WriteFileBytes(dir / "prologix.conf", "port = COM251\r\nspeed = 9600\r\n");
  const auto result = Run(std::nullopt);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(
      result.err.rfind(
          "GPIB-32.dll: " + (dir.Path() / "prologix.conf").string() + " line 2: 'speed = 9600' is not a setting", 0),
      0u)
      << result.err;
}

}  // namespace
