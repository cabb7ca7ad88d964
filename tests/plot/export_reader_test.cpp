// The reader on every kind of export the program writes, through real
// transfers from the simulated instrument, and on files that are not exports.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "numbers/decimal_mark.h"
#include "numbers/number_text.h"
#include "plot/export_reader.h"
#include "tests/plot/export_bytes.h"
#include "tests/support/feedback_recorder.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/simulator.h"
#include "transfer/run_transfer.h"
#include "transfer/scaled_export.h"

namespace {

using plot::ExportKind;
using plot::ReadExport;
using plot::Trace;
using testing_support::ReadFileBytes;
using testing_support::ScratchDir;
using testing_support::SimulatorSettings;
using testing_support::WriteFileBytes;

// Sample k of the simulated waveform.
int WaveValue(int k) { return (k * 37) % 2001 - 1000; }

struct Kind {
  bool raw;
  bool twoChannels;
  std::string separator;
  char mark;
};

void PrintTo(const Kind& kind, std::ostream* out) {
  *out << (kind.raw ? "raw" : "scaled") << (kind.twoChannels ? " two" : " one") << " sep '" << kind.separator
       << "' mark " << kind.mark;
}

// Each test first writes 4096 waveform values, one per line, and points the simulator at that file
// through GPIBSIM_WAVEFORM, so every transfer in the suite carries WaveValue(1) to WaveValue(4096)
// in that order.
class EveryExportKind : public ::testing::TestWithParam<Kind> {
 protected:
  EveryExportKind() : sim(logs / "sim.log") {
    std::string values;
    // k runs from 1 so that sample k is WaveValue(k): a one-channel export gets 4096 lines, and a
    // two-channel export gets 2048 lines of two interleaved samples. For example, WaveValue(1) =
    // 37 - 1000 = -963.
    for (int k = 1; k <= 4096; ++k) values += std::to_string(WaveValue(k)) + "\n";
    WriteFileBytes(logs / "wave.dat", values);
    sim.Set("GPIBSIM_WAVEFORM", logs / "wave.dat");
  }
  // The decimal mark is a global, so it is reset here as well as inside Transfer; no later test
  // then inherits a ',' mark, whichever way this test ended.
  ~EveryExportKind() override { numbers::DecimalMark = '.'; }

  // The transfer's export with the header given, under the kind's mark.
  std::string Transfer(const Kind& kind, const std::string& header) {
    // The simulator reads its header from the settings when the transfer runs, so it has to be set
    // before RunTransfer.
    sim.Set("GPIBSIM_HEADER", header);
    // The kind's mark is in force only while the export is written. ReadExport runs afterwards
    // under '.', so the reader has to cope with the written mark without the global's help.
    numbers::DecimalMark = kind.mark;
    transfer::TransferOptions options;
    options.OutputPath = dir / "wave.txt";
    options.RawData = kind.raw;
    options.TwoChannels = kind.twoChannels;
    options.FieldSeparator = kind.separator;
    testing_support::FeedbackRecorder feedback;
    transfer::RunTransfer(options, feedback);
    numbers::DecimalMark = '.';
    return ReadFileBytes(dir / "wave.txt");
  }

  // The export and the simulator's files go in separate scratch folders. The transfer's output
  // folder then holds only wave.txt.
  ScratchDir dir, logs;
  SimulatorSettings sim;
};

constexpr char kHeader[] = "110+0002-00102.5E-031.0E-06";

TEST_P(EveryExportKind, GivesTheSamplesAndTheScaledExportsNumbers) {
  const Kind& kind = GetParam();
  const plot::ExportReading reading = ReadExport(Transfer(kind, kHeader), "wave.txt");
  ASSERT_TRUE(reading.trace) << reading.refusal;
  const Trace& trace = *reading.trace;
  EXPECT_EQ(trace.kind, kind.raw ? ExportKind::kRaw : ExportKind::kScaled);
  EXPECT_EQ(trace.channels, kind.twoChannels ? 2 : 1);
  ASSERT_EQ(trace.lines, kind.twoChannels ? 2048 : 4096);
  ASSERT_TRUE(trace.HasSteps() && trace.HasVolts());
  EXPECT_EQ(trace.title, "wave.txt");
  // kHeader is written with '.' whatever kind.mark is, so it is decoded under '.' here.
  const transfer::WaveformHeader scale = transfer::DecodeWaveformHeader(kHeader, '.');
  for (int i = 0; i < trace.lines; ++i) {
    // This is an exact comparison: the reader must yield the very double that RoundToDouble gives
    // for the line's time, not just a close one.
    EXPECT_EQ(trace.seconds[static_cast<std::size_t>(i)], numbers::RoundToDouble(transfer::LineTime(i + 1, scale)));
    for (int c = 0; c < trace.channels; ++c) {
      const int sample = WaveValue(kind.twoChannels ? 2 * i + 1 + c : i + 1);
      // The message adds 8 because data line i (from 0) is file line i + 8: seven lines come
      // before the first data line.
      ASSERT_EQ(trace.steps[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)], sample) << "line " << i + 8;
      ASSERT_EQ(trace.volts[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)],
                numbers::RoundToDouble(transfer::SampleVoltage(sample, scale)));
    }
  }
}

// This gives 2 × 2 × 7 × 2 = 56 combinations, less the 14 raw ones under ',' and the 2 scaled
// two-channel ones with no separator, leaving 40 kinds.
std::vector<Kind> AllKinds() {
  std::vector<Kind> kinds;
  for (const bool raw : {true, false})
    for (const bool two : {false, true})
      for (const char* separator : {" ", ";", "", ",", ", ", " | ", "\t"})
        for (const char mark : {'.', ','}) {
          if (raw && mark == ',') continue;  // a raw export has no decimal mark of its own
          // Two scaled values without a separator may split two ways: below.
          if (!raw && two && *separator == '\0') continue;
          kinds.push_back({raw, two, separator, mark});
        }
  return kinds;
}

INSTANTIATE_TEST_SUITE_P(Transfers, EveryExportKind, ::testing::ValuesIn(AllKinds()));

// Under ',' with ',' between the fields, "0,0001,-0,5" splits only by
// regenerating the line: here every line has more commas than fields.
TEST(ScaledExport, CommaMarkWithCommaSeparatorReadsTheWrittenSamples) {
  // Odd k is always channel 1 and even k is always channel 2. So every line holds 201 then -202
  // steps, which the line-118 search shows as 0,5025 and -0,505 volts (0.0025 V per step).
  const auto samples = plot_testing::Samples([](int k) { return k % 2 ? 201 : -202; });
  // The header itself is written with ',' marks here, matching the export's mark.
  const std::string bytes = plot_testing::ExportBytes("110+0000+00002,5E-031,0E-06", samples, {false, true, ",", ','});
  // This check shows the written file really has the ambiguous form: five commas on a line of
  // three fields.
  ASSERT_NE(bytes.find("0,0001,0,5025,-0,505\r\n"), std::string::npos);
  const plot::ExportReading reading = ReadExport(bytes, "x");
  ASSERT_TRUE(reading.trace) << reading.refusal;
  for (int i = 0; i < 2048; ++i) {
    ASSERT_EQ(reading.trace->steps[0][static_cast<std::size_t>(i)], 201);
    ASSERT_EQ(reading.trace->steps[1][static_cast<std::size_t>(i)], -202);
  }
  EXPECT_DOUBLE_EQ(reading.trace->volts[0][100], 0.5025);
}

// Without a separator, a sign starts the second value where it is negative.
TEST(ScaledExport, TwoChannelsWithoutSeparatorReadWhereTheLineSplitsOneWay) {
  for (const char mark : {'.', ','}) {
    const auto samples = plot_testing::Samples([](int k) { return k % 2 ? 402 - k % 1000 : -1 - k % 700; });
    const std::string bytes =
        plot_testing::ExportBytes("110+0002-00102.5E-031.0E-06", samples, {false, true, "", mark});
    const plot::ExportReading reading = ReadExport(bytes, "x");
    ASSERT_TRUE(reading.trace) << reading.refusal;
    for (int i = 0; i < 2048; ++i) {
      // Line i holds samples 2i+1 and 2i+2.
      ASSERT_EQ(reading.trace->steps[0][static_cast<std::size_t>(i)], 402 - (2 * i + 1) % 1000);
      ASSERT_EQ(reading.trace->steps[1][static_cast<std::size_t>(i)], -1 - (2 * i + 2) % 700);
    }
  }
}

// With no separator and a norm of one step per volt, "112" is 1 then 12 or
// 11 then 2: no reading can tell, and the file is refused at that line.
TEST(ScaledExport, TwoChannelsWithoutSeparatorThatSplitTwoWaysAreRefusedAtThatLine) {
  const auto samples = plot_testing::Samples([](int k) { return k == 201 ? 1 : k == 202 ? 12 : 5; });
  const std::string bytes = plot_testing::ExportBytes("110+0000+00001.0E 001.0E 00", samples, {false, true, "", '.'});
  const plot::ExportReading reading = ReadExport(bytes, "x");
  EXPECT_FALSE(reading.trace);
  // rfind with position 0 can only match at the start, so comparing its result to 0 checks that
  // the refusal begins with the prefix.
  EXPECT_EQ(reading.refusal.rfind("Ligne 108 : ", 0), 0u) << reading.refusal;
}

TEST(RawExport, AHeaderThatDoesNotDecodeShowsSampleStepsAndSaysWhy) {
  const auto samples = plot_testing::Samples([](int k) { return k % 50; });
  const std::string bytes = plot_testing::ExportBytes("110+0000+00005.0 E-31.0E-06", samples, {true, false, ";", '.'});
  const plot::ExportReading reading = ReadExport(bytes, "x");
  ASSERT_TRUE(reading.trace) << reading.refusal;
  EXPECT_FALSE(reading.trace->HasVolts());
  ASSERT_TRUE(reading.trace->HasSteps());
  // Index 49 is sample 50, and 50 % 50 = 0.
  EXPECT_EQ(reading.trace->steps[0][49], 0);
  EXPECT_EQ(reading.trace->PreferredUnits(), plot::Units::kSampleSteps);
  EXPECT_NE(reading.trace->voltsUnavailable.find("ligne 6"), std::string::npos) << reading.trace->voltsUnavailable;
  EXPECT_NE(reading.trace->voltsUnavailable.find("5.0 E-3"), std::string::npos);
}

// Under a zero volt norm the reader keeps the written volts, gives no steps, and leaves a
// non-empty reason in stepsUnavailable.
TEST(ScaledExport, AZeroVoltNormKeepsTheVoltsAndSaysWhyStepsAreLost) {
  const auto samples = plot_testing::Samples([](int k) { return k % 50; });
  const std::string bytes = plot_testing::ExportBytes("110+0000+00000.0E 001.0E-06", samples, {false, false, ";", '.'});
  const plot::ExportReading reading = ReadExport(bytes, "x");
  ASSERT_TRUE(reading.trace) << reading.refusal;
  EXPECT_TRUE(reading.trace->HasVolts());
  EXPECT_FALSE(reading.trace->HasSteps());
  EXPECT_FALSE(reading.trace->stepsUnavailable.empty());
}

// ---- Files that are not exports: one sentence naming the line.

std::string GoodScaled(bool two = false) {
  // This is a well-formed scaled export written with ';' and '.'. The NotAnExport table alters it
  // one way per case. The samples run through k % 300 - 150.
  return plot_testing::ExportBytes("110+0002+00002.5E-031.0E-06",
                                   plot_testing::Samples([](int k) { return k % 300 - 150; }), {false, two, ";", '.'});
}

// This is the raw, one-channel counterpart of GoodScaled, with the same header and samples.
std::string GoodRaw() {
  return plot_testing::ExportBytes("110+0002+00002.5E-031.0E-06",
                                   plot_testing::Samples([](int k) { return k % 300 - 150; }), {true, false, ";", '.'});
}

// Line `n` (from 1) of `bytes` replaced by `text` (no line end added).
std::string WithLine(const std::string& bytes, int n, const std::string& text) {
  // The export's lines end in "\r\n". at walks to the first byte of line n and end to just past
  // that line's "\r\n". So text replaces the whole line, including its end: an empty text deletes
  // the line, and a replacement must bring its own "\r\n". For example, n = 1 gives at = 0.
  std::size_t at = 0;
  for (int k = 1; k < n; ++k) at = bytes.find("\r\n", at) + 2;
  const std::size_t end = bytes.find("\r\n", at) + 2;
  return bytes.substr(0, at) + text + bytes.substr(end);
}

// The first `n` lines of `bytes`, with their line ends.
std::string FirstLines(const std::string& bytes, int n) {
  // This keeps everything up to and including the n-th "\r\n". For example, n = 7 leaves only the
  // lines before the first data line.
  std::size_t at = 0;
  for (int k = 0; k < n; ++k) at = bytes.find("\r\n", at) + 2;
  return bytes.substr(0, at);
}

// The bytes of one malformed file, the name the test is reported under, and the file line (from 1)
// that its refusal must name.
struct BadFile {
  const char* name;
  std::string bytes;
  int line;
};

void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.name; }

class NotAnExport : public ::testing::TestWithParam<BadFile> {};

// The refusal must start "Ligne N : " and end with '.'. It must contain no line break and no ". ",
// so that it reads as one sentence on one line.
TEST_P(NotAnExport, IsRefusedWithOneSentenceNamingTheLine) {
  const plot::ExportReading reading = ReadExport(GetParam().bytes, "x");
  EXPECT_FALSE(reading.trace);
  const std::string prefix = "Ligne " + std::to_string(GetParam().line) + " : ";
  EXPECT_EQ(reading.refusal.rfind(prefix, 0), 0u) << reading.refusal;
  // This is an ASSERT, so an empty refusal stops the test before back(), which must not be called
  // on an empty string.
  ASSERT_FALSE(reading.refusal.empty());
  EXPECT_EQ(reading.refusal.back(), '.');
  EXPECT_EQ(reading.refusal.find('\n'), std::string::npos);
  EXPECT_EQ(reading.refusal.find(". "), std::string::npos) << "one sentence: " << reading.refusal;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NotAnExport,
    ::testing::Values(
        BadFile{"Empty", "", 1}, BadFile{"PlainText", "hello\r\nworld\r\n", 1},
        BadFile{"Binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), 1},
        BadFile{"CutInTheFirstLabel", "V-norm", 1},
        BadFile{"CutInTheHeader", GoodScaled().substr(0, 60), 4},
        BadFile{"CutInTheLastLine", GoodScaled().substr(0, GoodScaled().size() - 3), 4103},
        BadFile{"LastLineWithoutLineEnd", GoodRaw().substr(0, GoodRaw().size() - 2), 4103},
        BadFile{"HeaderLineMissing", WithLine(GoodScaled(), 4, ""), 4},
        BadFile{"HeaderSeparatorChanged", WithLine(GoodScaled(), 5, "H-zero,+0000\r\n"), 5},
        BadFile{"HeaderFieldTooLong", WithLine(GoodScaled(), 6, "V-norm;2.5E-031\r\n"), 6},
        BadFile{"ScaledValueNotANumber", WithLine(GoodScaled(), 107, "0.0001;abc\r\n"), 107},
        BadFile{"ScaledValueNotTheSamplesVoltage", WithLine(GoodScaled(), 107, "0.0001;0.0001\r\n"), 107},
        BadFile{"ScaledTimeWrong", WithLine(GoodScaled(), 9, "2E-6;0\r\n"), 9},
        BadFile{"ScaledFieldTooMany", WithLine(GoodScaled(), 20, "1.2E-5;-0.015;0\r\n"), 20},
        BadFile{"TwoChannelFieldTooMany", WithLine(GoodScaled(true), 20, "1.2E-5;-0.015;0;0\r\n"), 20},
        BadFile{"RawSampleNotANumber", WithLine(GoodRaw(), 20, "+1?34\r\n"), 20},
        BadFile{"RawLineTooLong", WithLine(GoodRaw(), 30, "+00011\r\n"), 30},
        BadFile{"ScaledLineTooMany", GoodScaled() + "4.096E-3;0\r\n", 4104},
        BadFile{"TwoChannelLineTooMany", GoodScaled(true) + "0.002048;0;0\r\n", 2056},
        BadFile{"RawLineTooMany", GoodRaw() + "+0001\r\n", 4104},
        BadFile{"RawLineMissing", GoodRaw().substr(0, GoodRaw().size() - 7), 4103},
        BadFile{"NoDataLines", FirstLines(GoodRaw(), 7), 8},
        BadFile{"HeaderNormNotANumberInAScaledFile", WithLine(GoodScaled(), 7, "H-norm;1.0 E-6\r\n"), 7}),
    [](const auto& info) { return std::string(info.param.name); });

// When the file cannot be opened, the refusal quotes the full path it was given.
TEST(ExportFile, AFileThatCannotBeReadIsRefusedByName) {
  const plot::ExportReading reading = plot::ReadExportFile("/nonexistent/folder/wave.txt");
  EXPECT_FALSE(reading.trace);
  EXPECT_NE(reading.refusal.find("/nonexistent/folder/wave.txt"), std::string::npos);
}

// The name includes a space so that the title is shown to keep the whole file name, not just its
// first word.
TEST(ExportFile, TheTitleIsTheFilesNameWithoutFolders) {
  ScratchDir dir;
  WriteFileBytes(dir / "capture 1.txt", GoodRaw());
  const plot::ExportReading reading = plot::ReadExportFile(dir / "capture 1.txt");
  ASSERT_TRUE(reading.trace) << reading.refusal;
  EXPECT_EQ(reading.trace->title, "capture 1.txt");
}

}  // namespace
