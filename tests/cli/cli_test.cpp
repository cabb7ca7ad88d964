// nicolet2081-cli: its command line, and the real executable's output and
// exit codes against the simulated instrument and its faulty variants.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <locale.h>
#include <utility>

#include "cli/command_line.h"
#include "cli/console_feedback.h"
#include "gpib/failure_advice.h"
#include "tests/support/environment.h"
#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/simulator.h"

namespace {

using cli::CommandLine;
using cli::ParseCommandLine;
using testing_support::ReadFileBytes;
using testing_support::RunProcess;
using testing_support::ScratchDir;
using testing_support::SplitCrLfLines;
using testing_support::WriteFileBytes;

struct ParseCase {
  std::vector<std::string> arguments;
  CommandLine::Action action;
  std::string output;
  std::string separator;
  bool raw;
  bool twoChannels;
};

void PrintTo(const ParseCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.arguments); }

class CommandLineParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParsing, GivesTheOptionsOfTheTransfer) {
  const ParseCase& c = GetParam();
  const CommandLine command = ParseCommandLine(c.arguments);
  ASSERT_EQ(command.action, c.action) << command.error;
  if (c.action != CommandLine::Action::kTransfer) return;
  EXPECT_EQ(command.options.OutputPath, c.output);
  EXPECT_EQ(command.options.FieldSeparator, c.separator);
  EXPECT_EQ(command.options.RawData, c.raw);
  EXPECT_EQ(command.options.TwoChannels, c.twoChannels);
}

using A = CommandLine::Action;
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineParsing,
    ::testing::Values(
        ParseCase{{"out.txt"}, A::kTransfer, "out.txt", " ", false, false},
        ParseCase{{"-r", "-2", "out.txt"}, A::kTransfer, "out.txt", " ", true, true},
        ParseCase{{"--raw", "--two-channels", "out.txt"}, A::kTransfer, "out.txt", " ", true, true},
        ParseCase{{"out.txt", "-s", ";"}, A::kTransfer, "out.txt", ";", false, false},
        ParseCase{{"-s", "", "out.txt"}, A::kTransfer, "out.txt", "", false, false},
        ParseCase{{"--separator", "-r", "out.txt"}, A::kTransfer, "out.txt", "-r", false, false},
        ParseCase{{"--separator=\t", "out.txt"}, A::kTransfer, "out.txt", "\t", false, false},
        ParseCase{{"--separator=", "out.txt"}, A::kTransfer, "out.txt", "", false, false},
        ParseCase{{"-s ; ", "out.txt"}, A::kTransfer, "out.txt", " ; ", false, false},
        ParseCase{{"--", "-r"}, A::kTransfer, "-r", " ", false, false},
        ParseCase{{"-"}, A::kTransfer, "-", " ", false, false},
        ParseCase{{"--help"}, A::kHelp, "", "", false, false},
        ParseCase{{"out.txt", "--version"}, A::kVersion, "", "", false, false},
        ParseCase{{}, A::kUsageError, "", "", false, false},
        ParseCase{{"a.txt", "b.txt"}, A::kUsageError, "", "", false, false},
        ParseCase{{"-x", "out.txt"}, A::kUsageError, "", "", false, false},
        ParseCase{{"--raw=yes", "out.txt"}, A::kUsageError, "", "", false, false},
        ParseCase{{"out.txt", "-s"}, A::kUsageError, "", "", false, false},
        ParseCase{{"-r"}, A::kUsageError, "", "", false, false},
        // getopt's rules: combined letters, a separator attached or taken
        // from the next argument, -h.
        ParseCase{{"-r2", "out.txt"}, A::kTransfer, "out.txt", " ", true, true},
        ParseCase{{"-2rs", ";", "out.txt"}, A::kTransfer, "out.txt", ";", true, true},
        ParseCase{{"-2s;", "out.txt"}, A::kTransfer, "out.txt", ";", false, true},
        ParseCase{{"-rs", "-2", "out.txt"}, A::kTransfer, "out.txt", "-2", true, false},
        ParseCase{{"-r", "--", "-"}, A::kTransfer, "-", " ", true, false},
        ParseCase{{"-", "-2"}, A::kTransfer, "-", " ", false, true},
        ParseCase{{"-h"}, A::kHelp, "", "", false, false},
        ParseCase{{"-rh", "out.txt"}, A::kHelp, "", "", false, false},
        ParseCase{{"-r2x", "out.txt"}, A::kUsageError, "", "", false, false},
        ParseCase{{"-r2s"}, A::kUsageError, "", "", false, false},
        ParseCase{{"--help=x"}, A::kUsageError, "", "", false, false},
        ParseCase{{"--", "--help"}, A::kTransfer, "--help", " ", false, false},
        // A long name may be cut short while it names one option only.
        ParseCase{{"--ra", "--two", "--sep=;", "out.txt"}, A::kTransfer, "out.txt", ";", true, true},
        ParseCase{{"--s", "", "out.txt", "--vers"}, A::kVersion, "", "", false, false}));

// Each kind of mistake in the program's own words, naming the option as the
// user wrote it.
TEST(CommandLineMisuse, NamesTheMistake) {
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{}, "missing OUTPUT file"},
      {{"a.txt", "-r", "b.txt"}, "only one OUTPUT file may be given"},
      {{"-r2x", "out.txt"}, "invalid option -- 'x'"},
      {{"-xr", "out.txt"}, "invalid option -- 'x'"},
      {{"-r-", "out.txt"}, "invalid option -- '-'"},
      {{"--raw=yes", "out.txt"}, "option '--raw' doesn't allow an argument"},
      {{"--two=1", "out.txt"}, "option '--two-channels' doesn't allow an argument"},
      {{"--help=x"}, "option '--help' doesn't allow an argument"},
      {{"--colour", "out.txt"}, "unknown option '--colour'"},
      {{"out.txt", "--colour=red"}, "unknown option '--colour'"},
      {{"--=x", "out.txt"}, "unknown option '--'"},
      {{"out.txt", "-s"}, "option '-s' requires an argument"},
      {{"-r2s"}, "option '-s' requires an argument"},
      {{"out.txt", "--separator"}, "option '--separator' requires an argument"},
  };
  for (const auto& c : cases) {
    const CommandLine command = ParseCommandLine(c.arguments);
    EXPECT_EQ(command.action, A::kUsageError) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(command.error, c.error) << ::testing::PrintToString(c.arguments);
  }
}

// Options after the operand count even where the environment asks option
// parsers to stop at the first operand.
TEST(CommandLineOrder, OptionsAfterTheOperandCountUnderPosixlyCorrect) {
  testing_support::SetVariable("POSIXLY_CORRECT", "1");
  const CommandLine command = ParseCommandLine({"out.txt", "-r", "--separator", ";"});
  const CommandLine ended = ParseCommandLine({"out.txt", "-2", "--", "-r"});
  testing_support::UnsetVariable("POSIXLY_CORRECT");
  ASSERT_EQ(command.action, A::kTransfer) << command.error;
  EXPECT_EQ(command.options.OutputPath, "out.txt");
  EXPECT_TRUE(command.options.RawData);
  EXPECT_EQ(command.options.FieldSeparator, ";");
  ASSERT_EQ(ended.action, A::kUsageError);
  EXPECT_EQ(ended.error, "only one OUTPUT file may be given") << "\"--\" still ends the options";
}

TEST(ConsoleProgress, DrawsOnlyWhenTheBarChangesAndLeavesAClearLine) {
  std::FILE* out = std::tmpfile();
  cli::ConsoleFeedback console(out, true);
  console.ShowProgress(true);
  for (int i = 1; i <= 4096; ++i) console.SetProgressPosition(i);
  console.ShowProgress(false);
  std::rewind(out);
  std::string text;
  for (int c; (c = std::fgetc(out)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(out);
  EXPECT_NE(text.find("[########################################] 100%"), std::string::npos);
  const auto draws = std::count(text.begin(), text.end(), '[');
  EXPECT_GE(draws, 40);
  EXPECT_LE(draws, 42);
  EXPECT_EQ(text.back(), '\r') << "the bar is wiped at the end";
}

TEST(ConsoleProgress, DrawsNothingWhenNotOnATerminal) {
  std::FILE* out = std::tmpfile();
  cli::ConsoleFeedback console(out, false);
  console.ShowProgress(true);
  for (int i = 1; i <= 4096; ++i) console.SetProgressPosition(i);
  console.ShowProgress(false);
  EXPECT_EQ(std::ftell(out), 0);
  std::fclose(out);
}

class Cli : public ::testing::Test {
 protected:
  Cli() : sim(logs / "sim.log") {}

  testing_support::ProcessResult Run(const std::vector<std::string>& arguments,
                                     const std::string& libraryPath = SIM_DIR, const std::string& locale = "C") {
    std::vector<std::string> argv = {CLI_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProcess(argv, {{testing_support::LibrarySearchVariable(), libraryPath}, {"LC_ALL", locale}});
  }

  ScratchDir dir;
  ScratchDir logs;
  testing_support::SimulatorSettings sim;
};

TEST_F(Cli, RawTwoChannelTransferSucceedsQuietlyAndUnloadsOnce) {
  const auto result = Run({"--raw", "-2", "-s", ";", dir / "wave.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "") << "no progress bar when standard error is not a terminal";
  const auto lines = SplitCrLfLines(ReadFileBytes(dir / "wave.txt"));
  ASSERT_EQ(lines.size(), 2055u);
  EXPECT_EQ(lines[3], "V-zero;+0000");
  EXPECT_EQ(lines[7].size(), 11u);
  EXPECT_EQ(lines[7][5], ';');
  const auto log = sim.Log();
  EXPECT_EQ(log.front(), "load");
  EXPECT_EQ(log.back(), "unload");
  EXPECT_EQ(std::count(log.begin(), log.end(), "load"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "unload"), 1);
}

TEST_F(Cli, HelpAndVersionGoToStandardOutput) {
  auto result = Run({"--help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out.rfind("Usage: nicolet2081-cli", 0), 0u) << result.out;
  EXPECT_NE(result.out.find("--two-channels"), std::string::npos);
  EXPECT_NE(result.out.find("OUTPUT - writes the export to standard output"), std::string::npos);
  result = Run({"--version"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out.rfind("nicolet2081-cli ", 0), 0u) << result.out;
  EXPECT_TRUE(sim.Log().empty()) << "neither loads the driver";
}

#ifndef _WIN32
// A failed write of the answer is an error, not a silent success.
TEST_F(Cli, HelpAndVersionToAFullDeviceFail) {
  for (const char* option : {"--help", "-h", "--version"}) {
    SCOPED_TRACE(option);
    const auto result = RunProcess({"/bin/sh", "-c", std::string("exec \"$0\" ") + option + " >/dev/full", CLI_PATH});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.rfind("nicolet2081-cli: cannot write to standard output: ", 0), 0u) << result.err;
  }
}

#endif  // !_WIN32

// One line of the program's own, then the short usage: nothing from the
// option parser of the C library.
TEST_F(Cli, BadUsageExitsWithTwoAndAShortUsage) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "missing OUTPUT file"},
      {{"-q", "x"}, "invalid option -- 'q'"},
      {{"a", "b"}, "only one OUTPUT file may be given"},
      {{"x", "-s"}, "option '-s' requires an argument"},
      {{"--raw=1", "x"}, "option '--raw' doesn't allow an argument"},
      {{"--quiet", "x"}, "unknown option '--quiet'"},
  };
  for (const auto& [arguments, message] : cases) {
    const auto result = Run(arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "nicolet2081-cli: " + message + "\n" + cli::kUsageText);
    EXPECT_NE(result.err.find("Usage: nicolet2081-cli"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
  EXPECT_TRUE(sim.Log().empty());
  EXPECT_TRUE(dir.Entries().empty());
}

// The operator's message with its full stop, then the path and the
// system's reason.
#ifndef _WIN32
// The reasons are the C library's texts, and LC_ALL sets the mark, on POSIX;
// the Windows side is checked under Wine by scripts/test-windows.sh.
TEST_F(Cli, FileErrorEndsWithItsMessageThenThePathAndTheReason) {
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    std::string path;
    std::string message;
    std::string reason;
  };
  for (const Case& c : {Case{dir / "folder", "Accès au fichier refusé.", "Is a directory"},
                        Case{dir / "missing/x.txt", "Nom de fichier incorrect.", "No such file or directory"}}) {
    const auto result = Run({"-r", c.path});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, c.message + "\nnicolet2081-cli: " + c.path + ": " + c.reason + "\n");
  }
  EXPECT_TRUE(sim.Log().empty()) << "the driver is not loaded";
}

// The device is written in place, so the full disk shows only after the
// whole transfer, and the instrument is released all the same.
TEST_F(Cli, FullDiskIsSaidInTheOperatorsWordsThenThePathAndTheReason) {
  const auto result = Run({"-r", "/dev/full"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "Disque plein.\nnicolet2081-cli: /dev/full: No space left on device\n");
  const auto calls = sim.Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.back(), "ibonl 2 0");
}

bool LocaleInstalled(const char* name) {
  const locale_t locale = newlocale(LC_ALL_MASK, name, locale_t(0));
  if (locale == locale_t(0)) return false;
  freelocale(locale);
  return true;
}

// The instrument writes its norms with '.' under any locale; the scaled
// values take the locale's mark. A ',' norm is still read only under ','.
TEST_F(Cli, ScaledTransferOfTheInstrumentsHeaderUnderBothMarks) {
  std::string waveform;
  for (int k = 1; k <= 4096; ++k)
    waveform += std::to_string(k == 1 ? 102 : k == 2 ? 2 : k == 11 ? 1 : k == 101 ? -98 : 0) + "\n";
  WriteFileBytes(logs / "wave.dat", waveform);
  sim.Set("GPIBSIM_WAVEFORM", logs / "wave.dat");
  struct Case {
    const char* locale;
    const char* header;
    std::vector<std::string> lines;  // data lines 1, 2, 11, 101; empty: the run fails
  };
  const Case cases[] = {
      {"C", "110+0002+00005.0E-031.0E-06", {"0;0.5", "1E-6;0", "1E-5;-0.005", "0.0001;-0.5"}},
      {"fr_FR.UTF-8", "110+0002+00005.0E-031.0E-06", {"0;0,5", "1E-6;0", "1E-5;-0,005", "0,0001;-0,5"}},
      {"fr_FR.UTF-8", "110+0002+00005.0E-031.0E 00", {"0;0,5", "1;0", "10;-0,005", "100;-0,5"}},
      {"fr_FR.UTF-8", "110+0002+00005,0E-031,0E-06", {"0;0,5", "1E-6;0", "1E-5;-0,005", "0,0001;-0,5"}},
      {"C", "110+0002+00005,0E-031.0E-06", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.header);
    if (!LocaleInstalled(c.locale)) {
      ADD_FAILURE() << c.locale << " is not installed (scripts/ensure-french-locale.sh)";
      continue;
    }
    std::filesystem::remove(dir / "wave.txt");
    sim.Set("GPIBSIM_HEADER", c.header);
    const auto result = Run({"-s", ";", dir / "wave.txt"}, SIM_DIR, c.locale);
    if (c.lines.empty()) {
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.err, "'5,0E-03' n'est pas une valeur flottante correcte.\n");
      continue;
    }
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto lines = SplitCrLfLines(ReadFileBytes(dir / "wave.txt"));
    ASSERT_EQ(lines.size(), 4103u);
    EXPECT_EQ(lines[5], std::string("V-norm;") + std::string(c.header).substr(13, 7));
    EXPECT_EQ((std::vector<std::string>{lines[7], lines[8], lines[17], lines[107]}), c.lines);
  }
}

#endif  // !_WIN32

TEST_F(Cli, DriverLibraryAbsent) {
  WriteFileBytes(dir / "wave.txt", "previous");
  const auto result = Run({"-r", dir / "wave.txt"}, logs.Path().string());
  EXPECT_EQ(result.exitCode, 1);
#ifndef _WIN32
  // The loader's reason first, for whoever reads the terminal, then the box.
  EXPECT_EQ(result.err.rfind("libgpib-32.so: ", 0), 0u) << result.err;
#endif
  const std::string box = "LoadLibrary FAILED!  126\n";
  ASSERT_GE(result.err.size(), box.size());
  EXPECT_EQ(result.err.substr(result.err.size() - box.size()), box);
  EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), "previous");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"wave.txt"});
}

class CliVariant : public Cli, public ::testing::WithParamInterface<const char*> {};

TEST_P(CliVariant, LibraryLackingOneEntryFailsTheBindingWithoutCallingAnything) {
  WriteFileBytes(dir / "wave.txt", "previous");
  const auto result = Run({"-r", dir / "wave.txt"}, std::string(SIM_VARIANTS_DIR) + "/lib-no-" + GetParam());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "GetProcAddress FAILED!\n");
  EXPECT_EQ(sim.Log(), (std::vector<std::string>{"load", "unload"}));
  EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), "previous");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"wave.txt"});
}

INSTANTIATE_TEST_SUITE_P(Missing, CliVariant, ::testing::Values("ibwait", "ibrsp", "ibtrg"));

TEST_F(Cli, BusFailureShowsTheFourBoxesAndReleasesTheInstrument) {
  WriteFileBytes(dir / "wave.txt", "previous");
  sim.Set("GPIBSIM_FAIL_READ", "100");
  const auto result = Run({"-r", dir / "wave.txt"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            "2-ibrd error  ibsta = $C100  iberr = 6\n"
            "ibsta ===>   ERR  TMO  CMPL\n"
            "iberr ===>   EABO\n"
            "ibcntl = 0\n" +
                std::string(gpib::kAdviceNoListener) + "\n");
  const auto log = sim.Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "ibonl 1 0");
  EXPECT_EQ(log.back(), "unload");
  EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), "previous");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"wave.txt"});
}

// A read that brings fewer bytes than are kept of it ends the run as a bus
// failure does, with that read's status, ERR bit or not.
TEST_F(Cli, ShortSampleReadAndFailedHeaderReadAreBusFailures) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> settings;
    std::string report;
  };
  const Case cases[] = {
      {{{"GPIBSIM_SHORT_READS", "100:4"}},
       "2-ibrd error  ibsta = $2100  iberr = 0\nibsta ===>   END  CMPL\niberr ===>   EDVR\nibcntl = 4\n"},
      {{{"GPIBSIM_FAIL_HEADER_READ", "3"}, {"GPIBSIM_FAIL_IBSTA", "0x2100"}, {"GPIBSIM_FAIL_IBERR", "0"}},
       "3-ibrd error  ibsta = $2100  iberr = 0\nibsta ===>   END  CMPL\niberr ===>   EDVR\nibcntl = 0\n"},
  };
  WriteFileBytes(dir / "wave.txt", "previous");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings.front().first);
    std::filesystem::remove(sim.LogPath());
    for (const auto& [name, value] : c.settings) sim.Set(name, value);
    const auto result = Run({"-r", dir / "wave.txt"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, c.report);
    const auto log = sim.Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()), (std::vector<std::string>{"ibonl 1 0", "unload"}));
    EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), "previous");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"wave.txt"});
    for (const auto& [name, value] : c.settings) sim.Set(name, "");
  }
}

}  // namespace

#ifdef _WIN32
#include <windows.h>

// The program shares the console of whoever started it: the code page it
// switches to for its messages must not outlive it.
TEST_F(Cli, ConsoleCodePageIsGivenBackAtExit) {
  if (GetConsoleOutputCP() == 0 && !AllocConsole()) GTEST_SKIP() << "no console to share";
  const UINT before = GetConsoleOutputCP();
  ASSERT_TRUE(SetConsoleOutputCP(850));
  for (const auto& arguments : std::vector<std::vector<std::string>>{{"--version"}, {"-r", dir / "absent/x.txt"}}) {
    Run(arguments);
    EXPECT_EQ(GetConsoleOutputCP(), 850u) << ::testing::PrintToString(arguments);
  }
  SetConsoleOutputCP(before);
}

TEST_F(Cli, HelpNamesTheWindowsDriverAndRegionalSettings) {
  const auto result = Run({"--help"});
  EXPECT_NE(result.out.find("GPIB-32.dll"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("never in the current\nfolder"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("regional settings"), std::string::npos);
  for (const char* posixOnly : {"libgpib-32.so", "LD_LIBRARY_PATH", "LC_ALL"}) {
    EXPECT_EQ(result.out.find(posixOnly), std::string::npos) << posixOnly;
  }
}
// The current folder is wherever the operator types the command, often the
// export folder or Downloads: a GPIB-32.dll lying there is not the driver.
// One beside the program is, wherever the command is typed.
TEST_F(Cli, DriverIsLoadedFromBesideTheProgramButNeverFromTheCurrentFolder) {
  namespace stdfs = std::filesystem;
  const stdfs::path simulator = stdfs::path(SIM_DIR) / "GPIB-32.dll";
  ScratchDir planted;
  stdfs::copy_file(simulator, planted.Path() / "GPIB-32.dll");
  ScratchDir installed;
  stdfs::copy_file(CLI_PATH, installed.Path() / "nicolet2081-cli.exe");
  stdfs::copy_file(simulator, installed.Path() / "GPIB-32.dll");
  WriteFileBytes(dir / "wave.txt", "previous");

  testing_support::ProcessSetup fromPlanted;
  // Nothing along PATH, the system folders hold no driver.
  fromPlanted.environment = {{"PATH", logs.Path().string()}, {"LC_ALL", "C"}};
  fromPlanted.workingDirectory = planted.Path().string();
  auto result = RunProcess({CLI_PATH, "-r", dir / "wave.txt"}, fromPlanted);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "LoadLibrary FAILED!  126\n");
  EXPECT_TRUE(sim.Log().empty()) << "the planted library was loaded";
  EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), "previous");

  result = RunProcess({installed / "nicolet2081-cli.exe", "-r", dir / "wave.txt"}, fromPlanted);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(SplitCrLfLines(ReadFileBytes(dir / "wave.txt")).size(), 4103u);
}
#endif
