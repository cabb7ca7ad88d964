// What the viewer's keys and wheel do to a view, when a window reads its
// file again, and the window's words.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "plot/export_reader.h"
#include "tests/plot/export_bytes.h"
#include "viewer/reload_rule.h"
#include "viewer/viewer_program.h"
#include "viewer/window_keys.h"
#include "viewer/window_texts.h"

namespace {

using viewer::ViewCommand;
using viewer::ViewKey;

plot::Trace TraceOf(bool raw) {
  // Sample k is k - 2049 steps of 2.5 mV; lines 1 µs apart.
  const auto samples = plot_testing::Samples([](int k) { return k - 2049; });
  auto reading = plot::ReadExport(
      plot_testing::ExportBytes("110+0000+00002.5E-031.0E-06", samples, {raw, false, ";", '.'}), "w.txt");
  EXPECT_TRUE(reading.trace) << reading.refusal;
  return std::move(*reading.trace);
}

const plot::PixelRect kPlot{80, 48, 900, 500};

struct KeyCase {
  ViewKey key;
  bool drawingBox;
  ViewCommand command;
};

TEST(ViewerKeys, EachKeyGivesItsCommand) {
  const KeyCase cases[] = {
      {ViewKey::kHome, false, ViewCommand::kWholeTrace},
      {ViewKey::kHome, true, ViewCommand::kWholeTrace},
      {ViewKey::kEscape, false, ViewCommand::kWholeTrace},
      {ViewKey::kEscape, true, ViewCommand::kDropBox},
      {ViewKey::kLeft, false, ViewCommand::kPanLeft},
      {ViewKey::kRight, false, ViewCommand::kPanRight},
      {ViewKey::kUp, false, ViewCommand::kPanUp},
      {ViewKey::kDown, false, ViewCommand::kPanDown},
      {ViewKey::kPlus, false, ViewCommand::kZoomIn},
      {ViewKey::kMinus, false, ViewCommand::kZoomOut},
      {ViewKey::kLetterB, false, ViewCommand::kToggleRawUnits},
      {ViewKey::kOther, false, ViewCommand::kNone},
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(viewer::CommandOfKey(c.key, c.drawingBox), c.command)
        << static_cast<int>(c.key) << (c.drawingBox ? " while drawing a box" : "");
}

TEST(ViewerKeys, ArrowsMoveATenthTowardsTheirSideAndHomeBringsBackTheWholeTrace) {
  const plot::Trace trace = TraceOf(false);
  plot::ViewState view(trace);
  const plot::DataWindow whole = view.Window();
  const double width = whole.xHigh - whole.xLow, height = whole.yHigh - whole.yLow;

  EXPECT_TRUE(viewer::CarryOut(ViewCommand::kPanLeft, view, kPlot));
  EXPECT_NEAR(view.Window().xLow, whole.xLow - width / 10, width * 1e-9);
  EXPECT_NEAR(view.Window().xHigh, whole.xHigh - width / 10, width * 1e-9);
  EXPECT_TRUE(viewer::CarryOut(ViewCommand::kPanRight, view, kPlot));
  EXPECT_TRUE(viewer::CarryOut(ViewCommand::kPanRight, view, kPlot));
  EXPECT_NEAR(view.Window().xLow, whole.xLow + width / 10, width * 1e-9);
  EXPECT_TRUE(viewer::CarryOut(ViewCommand::kPanUp, view, kPlot));
  EXPECT_NEAR(view.Window().yHigh, whole.yHigh + height / 10, height * 1e-9);
  EXPECT_TRUE(viewer::CarryOut(ViewCommand::kPanDown, view, kPlot));
  EXPECT_TRUE(viewer::CarryOut(ViewCommand::kPanDown, view, kPlot));
  EXPECT_NEAR(view.Window().yLow, whole.yLow - height / 10, height * 1e-9);

  EXPECT_TRUE(viewer::CarryOut(ViewCommand::kZoomIn, view, kPlot));
  EXPECT_NEAR(view.Window().xHigh - view.Window().xLow, width * 0.8, width * 1e-9);
  EXPECT_TRUE(viewer::CarryOut(ViewCommand::kZoomOut, view, kPlot));
  EXPECT_NEAR(view.Window().xHigh - view.Window().xLow, width, width * 1e-9);

  EXPECT_TRUE(viewer::CarryOut(ViewCommand::kWholeTrace, view, kPlot));
  EXPECT_EQ(view.Window().xLow, whole.xLow);
  EXPECT_EQ(view.Window().yHigh, whole.yHigh);
  EXPECT_FALSE(viewer::CarryOut(ViewCommand::kWholeTrace, view, kPlot)) << "already the whole trace";
  EXPECT_FALSE(viewer::CarryOut(ViewCommand::kDropBox, view, kPlot));
  EXPECT_FALSE(viewer::CarryOut(ViewCommand::kNone, view, kPlot));
}

TEST(ViewerKeys, TheRawUnitsKeySwitchesBothWaysOnlyWhereTheFileGivesBoth) {
  const plot::Trace scaled = TraceOf(false);
  plot::ViewState view(scaled);
  ASSERT_TRUE(scaled.HasSteps()) << "a scaled export gives its steps back";
  EXPECT_TRUE(viewer::CarryOut(ViewCommand::kToggleRawUnits, view, kPlot));
  EXPECT_EQ(view.CurrentUnits(), plot::Units::kSampleSteps);
  EXPECT_EQ(view.Window().xLow, 1);
  EXPECT_TRUE(viewer::CarryOut(ViewCommand::kToggleRawUnits, view, kPlot));
  EXPECT_EQ(view.CurrentUnits(), plot::Units::kVoltsAndSeconds);

  // A raw export whose header does not decode gives steps alone, a scaled
  // one with a zero volt norm volts alone: the key changes nothing there.
  const auto samples = plot_testing::Samples([](int k) { return k % 50; });
  for (const auto& [header, raw] :
       {std::pair{"110+0000+00005.0 E-31.0E-06", true}, std::pair{"110+0000+00000.0E 001.0E-06", false}}) {
    auto reading = plot::ReadExport(plot_testing::ExportBytes(header, samples, {raw, false, ";", '.'}), "r");
    ASSERT_TRUE(reading.trace) << reading.refusal;
    plot::ViewState single(*reading.trace);
    const plot::Units units = single.CurrentUnits();
    EXPECT_FALSE(viewer::CarryOut(ViewCommand::kToggleRawUnits, single, kPlot)) << header;
    EXPECT_EQ(single.CurrentUnits(), units) << header;
  }
}

TEST(ViewerWheel, ForwardZoomsInBackwardOutAndNotchesCompound) {
  EXPECT_DOUBLE_EQ(viewer::WheelZoomFactor(120), 0.8);
  EXPECT_DOUBLE_EQ(viewer::WheelZoomFactor(-120), 1.25);
  EXPECT_DOUBLE_EQ(viewer::WheelZoomFactor(240), 0.64);
  EXPECT_DOUBLE_EQ(viewer::WheelZoomFactor(0), 1);
  EXPECT_LT(viewer::WheelZoomFactor(15), 1) << "a fine-grained wheel's eighth of a notch";
  EXPECT_GT(viewer::WheelZoomFactor(15), 0.97);
}

// A window's looks at its file, one after the other: the bytes found (or
// none: the file is not there) and what the window is to do each time.
struct Look {
  std::optional<std::string> bytes;
  viewer::FileNews news;
};

struct ReloadCase {
  const char* name;
  std::vector<Look> looks;
};

void PrintTo(const ReloadCase& c, std::ostream* out) { *out << c.name; }

class ViewerReload : public ::testing::TestWithParam<ReloadCase> {};

TEST_P(ViewerReload, FollowsTheFilesBytesAlone) {
  viewer::ReloadRule rule;
  rule.Restart();
  int k = 0;
  for (const Look& look : GetParam().looks) {
    EXPECT_EQ(rule.Look(look.bytes), look.news) << "look " << k;
    ++k;
  }
}

using viewer::FileNews;
const std::string kOld = "old export";
const std::string kNew = "new export";

INSTANTIATE_TEST_SUITE_P(
    Table, ViewerReload,
    ::testing::Values(
        ReloadCase{"TouchedWithTheSameBytesIsNoNewPicture",
                   {{kOld, FileNews::kFirst}, {kOld, FileNews::kNothing}, {kOld, FileNews::kNothing}}},
        ReloadCase{"OtherBytesAreReadEachTime",
                   {{kOld, FileNews::kFirst}, {kNew, FileNews::kReplaced}, {kOld, FileNews::kReplaced}}},
        // A copy that keeps the time stamp, or a clock too coarse to tell.
        ReloadCase{"SameSizeOtherBytes", {{"abc", FileNews::kFirst}, {"abd", FileNews::kReplaced}}},
        ReloadCase{"EmptiedIsReplaced", {{kOld, FileNews::kFirst}, {"", FileNews::kReplaced}}},
        ReloadCase{"GoneIsSaidOnceThenBackTheSame",
                   {{kOld, FileNews::kFirst},
                    {std::nullopt, FileNews::kGone},
                    {std::nullopt, FileNews::kNothing},
                    {kOld, FileNews::kBack},
                    {kOld, FileNews::kNothing}}},
        ReloadCase{"GoneThenBackWithOtherBytes",
                   {{kOld, FileNews::kFirst}, {std::nullopt, FileNews::kGone}, {kNew, FileNews::kReplaced},
                    {std::nullopt, FileNews::kGone}}},
        // The first picture is then the sentence saying it cannot be read.
        ReloadCase{"MissingFromTheStartIsNotGoneButComesWhenWritten",
                   {{std::nullopt, FileNews::kFirst},
                    {std::nullopt, FileNews::kNothing},
                    {"", FileNews::kReplaced},
                    {"", FileNews::kNothing}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewerReload, ARestartShowsTheNextFileWhateverItHolds) {
  viewer::ReloadRule rule;
  rule.Restart();
  EXPECT_EQ(rule.Look(kOld), FileNews::kFirst);
  EXPECT_EQ(rule.Look(std::nullopt), FileNews::kGone);
  rule.Restart();
  EXPECT_EQ(rule.Look(kOld), FileNews::kFirst) << "the same bytes under another name are still shown";
  EXPECT_EQ(rule.Look(kOld), FileNews::kNothing);
}

TEST(ViewerTexts, TheFilesStateSaysGoneOrHowItIsDrawn) {
  const auto samples = plot_testing::Samples([](int k) { return k - 2049; });
  auto sameTimes = plot::ReadExport(
      plot_testing::ExportBytes("110+0000+00002.5E-030.0E 00", samples, {false, false, ";", '.'}), "w.txt");
  ASSERT_TRUE(sameTimes.trace) << sameTimes.refusal;
  const plot::Trace timed = TraceOf(false);
  plot::ViewState flat(*sameTimes.trace);
  const plot::ViewState usual(timed);
  EXPECT_EQ(viewer::FileStateText(&flat, false), viewer::kTimesAllEqual);
  EXPECT_EQ(viewer::FileStateText(&flat, true), viewer::kFileGone);
  EXPECT_EQ(viewer::FileStateText(&usual, false), "");
  EXPECT_EQ(viewer::FileStateText(&usual, true), viewer::kFileGone);
  EXPECT_EQ(viewer::FileStateText(nullptr, false), "");
  EXPECT_EQ(viewer::FileStateText(nullptr, true), viewer::kFileGone);
  // In sample steps the horizontal axis is the line anyway: nothing to say.
  ASSERT_TRUE(flat.SetUnits(plot::Units::kSampleSteps));
  EXPECT_EQ(viewer::FileStateText(&flat, false), "");
}

// The command opens the window of the program that runs it, and only
// that: --svg, --help and bad usage never open one.
struct ProgramCase {
  std::vector<std::string> args;
  std::optional<std::string> opened;  // the file the window was given; nothing: no window
  int status;
};

TEST(ViewerProgram, OpensTheCallersWindowOnlyWithoutSvgAndGivesItsStatus) {
  constexpr int kWindowStatus = 7;
  for (const ProgramCase& c : std::vector<ProgramCase>{
           {{"wave.txt"}, "wave.txt", kWindowStatus},
           {{}, "", kWindowStatus},
           {{"--", "-x.txt"}, "-x.txt", kWindowStatus},
           {{"--svg"}, std::nullopt, viewer::kViewerBadUsage},
           {{"a.txt", "b.txt"}, std::nullopt, viewer::kViewerBadUsage},
           {{"--version"}, std::nullopt, viewer::kViewerSuccess},
           {{"--svg", "/nonexistent-folder/x.svg", "/nonexistent-folder/in.txt"}, std::nullopt,
            viewer::kViewerFailed}}) {
    std::optional<std::string> opened;
    const int status = viewer::RunViewerProgram(c.args, [&](const std::string& file) {
      opened = file;
      return kWindowStatus;
    });
    const std::string args = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(status, c.status) << args;
    EXPECT_EQ(opened, c.opened) << args;
  }
}

TEST(ViewerTexts, TitleNamesTheFileBeforeTheProgram) {
  EXPECT_EQ(viewer::WindowTitle("wave.txt"), "wave.txt - Visionneuse Nicolet 2081");
  EXPECT_EQ(viewer::WindowTitle(""), "Visionneuse Nicolet 2081");
}

}  // namespace
