// The viewer's command without a window: exit codes, the refusal on
// standard error, and OUT.svg written whole or not touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/plot/export_bytes.h"
#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::RunProcess;
using testing_support::ScratchDir;
using testing_support::WriteFileBytes;

std::string GoodExport() {
  return plot_testing::ExportBytes("110+0000+00002.5E-031.0E-06",
                                   plot_testing::Samples([](int k) { return k % 100 - 50; }), {false, true, ";", '.'});
}

TEST(ViewerSvg, WritesTheDrawingAndExitsZero) {
  ScratchDir dir;
  WriteFileBytes(dir / "wave.txt", GoodExport());
  const auto result = RunProcess({VIEWER_PATH, "--svg", dir / "wave.svg", dir / "wave.txt"}, {{"DISPLAY", std::nullopt}});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string svg = ReadFileBytes(dir / "wave.svg");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find(">wave.txt</text>"), std::string::npos);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"wave.svg", "wave.txt"}));
  const auto again = RunProcess({VIEWER_PATH, "--svg=" + dir / "again.svg", dir / "wave.txt"});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(ReadFileBytes(dir / "again.svg"), svg);
}

struct Refusal {
  const char* name;
  std::string bytes;
  const char* sentenceStart;
};

void PrintTo(const Refusal& r, std::ostream* out) { *out << r.name; }

class ViewerRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(ViewerRefusal, SaysWhyOnStandardErrorExitsOneAndLeavesOutAsItWas) {
  ScratchDir dir;
  WriteFileBytes(dir / "bad.txt", GetParam().bytes);
  const auto fresh = RunProcess({VIEWER_PATH, "--svg", dir / "new.svg", dir / "bad.txt"});
  EXPECT_EQ(fresh.exitCode, 1);
  EXPECT_EQ(fresh.err.rfind(GetParam().sentenceStart, 0), 0u) << fresh.err;
  EXPECT_EQ(fresh.err.back(), '\n');
  EXPECT_EQ(fresh.err.find('\n'), fresh.err.size() - 1) << "one line";
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"bad.txt"}) << "no new.svg, not even empty";

  WriteFileBytes(dir / "old.svg", "older drawing");
  const auto over = RunProcess({VIEWER_PATH, "--svg", dir / "old.svg", dir / "bad.txt"});
  EXPECT_EQ(over.exitCode, 1);
  EXPECT_EQ(ReadFileBytes(dir / "old.svg"), "older drawing");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"bad.txt", "old.svg"}));
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerRefusal,
                         ::testing::Values(Refusal{"Empty", "", "Ligne 1 : le fichier est vide"},
                                           Refusal{"CutShort", GoodExport().substr(0, 5000), "Ligne "},
                                           Refusal{"TooManyLines", GoodExport() + "x\r\n", "Ligne 2056 : "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ViewerSvg, AFileThatCannotBeReadIsRefusedAndNothingIsWritten) {
  ScratchDir dir;
  const auto result = RunProcess({VIEWER_PATH, "--svg", dir / "out.svg", dir / "missing.txt"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("missing.txt"), std::string::npos);
  EXPECT_TRUE(dir.Entries().empty());
}

TEST(ViewerSvg, AnOutThatCannotBeWrittenIsSaidInTheWindowsWords) {
  ScratchDir dir;
  WriteFileBytes(dir / "wave.txt", GoodExport());
  const std::string out = (std::filesystem::path(dir / "none") / "out.svg").string();
  const auto result = RunProcess({VIEWER_PATH, "--svg", out, dir / "wave.txt"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err.rfind("L'image ne peut pas être écrite : ", 0), 0u) << result.err;
  EXPECT_TRUE(result.err.ends_with(" : " + out + ".\n")) << result.err;
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"wave.txt"});
}

// Every time the same (H-norm 0, or too small for a double): the samples
// are drawn across the plot against the data line, not on one upright line.
TEST(ViewerSvg, SameTimesAreDrawnAgainstTheLine) {
  ScratchDir dir;
  for (const char* header : {"110+0000+00002.5E-031.E-400", "110+0000+00002.5E-030.0E 00"}) {
    WriteFileBytes(dir / "flat.txt",
                   plot_testing::ExportBytes(header, plot_testing::Samples([](int k) { return k % 100 - 50; }),
                                             {false, false, ";", '.'}));
    const auto result = RunProcess({VIEWER_PATH, "--svg", dir / "flat.svg", dir / "flat.txt"});
    ASSERT_EQ(result.exitCode, 0) << header << result.err;
    const std::string svg = ReadFileBytes(dir / "flat.svg");
    EXPECT_NE(svg.find(">Ligne de données</text>"), std::string::npos) << header;
    // The polyline's first and last points lie a plot's width apart.
    const std::size_t points = svg.find("points=\"");
    ASSERT_NE(points, std::string::npos);
    const std::size_t start = points + 8;
    const std::size_t end = svg.find('"', start);
    const std::string list = svg.substr(start, end - start);
    const double firstX = std::stod(list.substr(0, list.find(',')));
    const std::size_t lastPoint = list.rfind(' ') + 1;
    const double lastX = std::stod(list.substr(lastPoint, list.find(',', lastPoint) - lastPoint));
    EXPECT_GT(lastX - firstX, 800) << header;
  }
}

TEST(ViewerCommand, HelpVersionAndBadUsage) {
  const auto help = RunProcess({VIEWER_PATH, "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: nicolet2081-view [OPTION]... FILE\n", 0), 0u);
  EXPECT_NE(help.out.find("--svg OUT.svg"), std::string::npos);
  const auto version = RunProcess({VIEWER_PATH, "--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("nicolet2081-view ") + NICOLET_VERSION + "\n");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--svg"}, {"--svg", "out.svg"}, {"--bogus", "x"}, {"a", "b"}, {"--svg="}}) {
    std::vector<std::string> argv = {VIEWER_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto result = RunProcess(argv);
    EXPECT_EQ(result.exitCode, 2) << args.front();
    EXPECT_EQ(result.err.rfind("nicolet2081-view: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("Try 'nicolet2081-view --help'"), std::string::npos);
  }
}

#ifndef _WIN32
// On Linux the command hands the window over to nicolet2081-view-qt beside
// it; a stand-in of that program here writes down what it was given.
TEST(ViewerWindowStart, HandsTheFileToTheWindowProgramBesideItUnlessItIsMissing) {
  ScratchDir dir;
  const std::string command = dir / "nicolet2081-view";
  std::filesystem::copy_file(VIEWER_PATH, command);
  const auto withoutWindow = RunProcess({command, "wave.txt"});
  EXPECT_EQ(withoutWindow.exitCode, 1);
  EXPECT_NE(withoutWindow.err.find("nicolet2081-view-qt"), std::string::npos) << withoutWindow.err;
  EXPECT_NE(withoutWindow.err.find("--svg"), std::string::npos) << withoutWindow.err;

  WriteFileBytes(dir / "nicolet2081-view-qt", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done >\"$0.args\"\n");
  std::filesystem::permissions(dir / "nicolet2081-view-qt", std::filesystem::perms::owner_all);
  struct Case {
    std::vector<std::string> args;
    std::string given;
  };
  // Qt would take a file named like one of its options for that option.
  for (const Case& c : std::vector<Case>{{{"wave.txt"}, "[wave.txt]\n"},
                                         {{}, ""},
                                         {{"--", "-style"}, "[./-style]\n"},
                                         {{"/tmp/-x.txt"}, "[/tmp/-x.txt]\n"}}) {
    std::vector<std::string> argv = {command};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto result = RunProcess(argv);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFileBytes(dir / "nicolet2081-view-qt.args"), c.given);
  }
}
#endif

}  // namespace
