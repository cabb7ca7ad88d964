// Scaled data lines: the header's number fields, the time and voltage
// values, and whole scaled transfers under both decimal marks.
#include <clocale>
#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/environment.h"
#include "tests/support/feedback_recorder.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/simulator.h"
#include "numbers/decimal_mark.h"
#include "transfer/run_transfer.h"
#include "transfer/scaled_export.h"
#include "transfer/transfer_error.h"

namespace {

using testing_support::ExpectedTransferCalls;
using testing_support::FeedbackRecorder;
using testing_support::ReadFileBytes;
using testing_support::ScratchDir;
using testing_support::SimulatorSettings;
using testing_support::SplitCrLfLines;
using testing_support::WriteFileBytes;
using transfer::DecodeWaveformHeader;
using transfer::FormatScaledLine;
using transfer::WaveformHeader;

// Header fields by name, joined into the 27 characters the instrument sends.
std::string Header(const std::string& memoryFraction, const std::string& vZero, const std::string& hZero,
                   const std::string& vNorm, const std::string& hNorm) {
  // The 27 characters are "11", then one memory-fraction character, two five-character integers
  // (V-zero, H-zero) and two seven-character decimals (V-norm, H-norm): 2+1+5+5+7+7.
  std::string header = "11" + memoryFraction + vZero + hZero + vNorm + hNorm;
  // A field of the wrong width would shift every later field, so the length is checked here rather
  // than left to show up as a puzzling decoder error.
  EXPECT_EQ(header.size(), 27u) << header;
  return header;
}

// One decode case: the 27-character header, the system decimal mark to decode under, and either
// the four values expected or the exact message the decoder must throw.
struct DecodeCase {
  const char* name;
  std::string header;
  char mark;
  WaveformHeader expected;
  const char* error;  // nullptr: decodes to `expected`
};

// Lets gtest name a failing case by its name instead of dumping the header bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class HeaderDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(HeaderDecoding, ReadsTheFieldsInOrderAndNamesTheFirstBadOne) {
  const DecodeCase& c = GetParam();
  // On success VZero, HZero, VNorm and HNorm are compared; the memory fraction is not compared.
  if (c.error == nullptr) {
    const WaveformHeader header = DecodeWaveformHeader(c.header, c.mark);
    // Doubles are compared exactly, so a decoded norm must equal its literal, e.g. "2.0E 03" must
    // give exactly 2000.0.
    EXPECT_EQ(header.VZero, c.expected.VZero);
    EXPECT_EQ(header.HZero, c.expected.HZero);
    EXPECT_EQ(header.VNorm, c.expected.VNorm);
    EXPECT_EQ(header.HNorm, c.expected.HNorm);
    return;
  }
  // A case with a message must throw TransferError; returning normally fails the test, and the
  // message text must match byte for byte.
  try {
    DecodeWaveformHeader(c.header, c.mark);
    FAIL() << "decoded";
  } catch (const transfer::TransferError& error) {
    EXPECT_STREQ(error.what(), c.error);
  }
}

const char kNotInteger[] = " n'est pas une valeur entière correcte";
const char kNotDecimal[] = " n'est pas une valeur flottante correcte";
// Messages quote the offending field as received, e.g. IntegerError("x") gives "'x'" followed by
// kNotInteger.
std::string IntegerError(const std::string& text) { return "'" + text + "'" + kNotInteger; }
std::string DecimalError(const std::string& text) { return "'" + text + "'" + kNotDecimal; }

// Kept alive for the table's const char* messages.
const std::string kErrors[] = {
    IntegerError(" "),       IntegerError("x"),       IntegerError("+"),         IntegerError("$"),
    IntegerError("12 34"),   IntegerError("0100 "),   DecimalError("2.0E+03"),   DecimalError("5.0 E-3"),
    IntegerError("-"),       DecimalError("5,0E-03"), DecimalError("1.0 E-3"), DecimalError("5;0E-03"),
};

// Fields are decoded in order and the first bad one is named: "MemoryFractionBlank" names " "
// though "xxxxx" follows, and "VZeroBeforeVNorm" names "12 34" before "junk!!!". Integers take
// leading blanks, a "$" hex form ("$00FF" is 255) and end at a NUL, but not a trailing blank or a
// lone sign. A blank is read as '+' only in the exponent sign position, so "5.0 E-3" fails. Under
// ',' a '.' norm still reads; a norm too large gives "Débordement flottant" and one too small
// reads as 0.
INSTANTIATE_TEST_SUITE_P(
    Table, HeaderDecoding,
    ::testing::Values(
        DecodeCase{"Plain", Header("0", "+0000", "+0000", "5.0E-03", "1.0E-06"), '.', {0, 0, 5.0E-03, 1.0E-06}, nullptr},
        DecodeCase{"BlankExponentSigns", Header("7", "+0002", "-0010", "2.0E 03", "1.0E 06"), '.',
                   {2, -10, 2000.0, 1.0E6}, nullptr},
        DecodeCase{"CommaMark", Header("0", " -050", "$00FF", "2,0E 03", "2,5E-07"), ',', {-50, 255, 2000.0, 2.5E-7},
                   nullptr},
        DecodeCase{"LeadingBlankAndUnfixedMinus", Header("0", "  100", "00000", " 5.0E-3", "2.0E-03"), '.',
                   {100, 0, 5.0E-3, 2.0E-3}, nullptr},
        DecodeCase{"NulEndsAField", Header("0", std::string("12\0\0\0", 5), "+0000", "5.0E-03", "1.0E-06"), '.',
                   {12, 0, 5.0E-03, 1.0E-06}, nullptr},
        DecodeCase{"MemoryFractionBlank", Header(" ", "xxxxx", "+0000", "5.0E-03", "1.0E-06"), '.', {}, kErrors[0].c_str()},
        DecodeCase{"MemoryFractionLetter", Header("x", "+0000", "+0000", "5.0E-03", "1.0E-06"), '.', {}, kErrors[1].c_str()},
        DecodeCase{"MemoryFractionPlus", Header("+", "+0000", "+0000", "5.0E-03", "1.0E-06"), '.', {}, kErrors[2].c_str()},
        DecodeCase{"MemoryFractionMinus", Header("-", "+0000", "+0000", "5.0E-03", "1.0E-06"), '.', {}, kErrors[8].c_str()},
        DecodeCase{"MemoryFractionDollar", Header("$", "+0000", "+0000", "5.0E-03", "1.0E-06"), '.', {}, kErrors[3].c_str()},
        DecodeCase{"VZeroBeforeVNorm", Header("0", "12 34", "+0000", "junk!!!", "1.0E-06"), '.', {}, kErrors[4].c_str()},
        DecodeCase{"HZeroTrailingBlank", Header("0", "+0000", "0100 ", "5.0E-03", "1.0E-06"), '.', {}, kErrors[5].c_str()},
        // The instrument's own '.' still reads under a ',' system mark.
        DecodeCase{"WorkedExampleUnderCommaMark", Header("0", "+0002", "+0000", "5.0E-03", "1.0E-06"), ',',
                   {2, 0, 5.0E-03, 1.0E-06}, nullptr},
        DecodeCase{"PointUnderCommaMarkAfterSignFix", Header("0", "+0000", "+0000", "5,0E-03", "2.0E 03"), ',',
                   {0, 0, 5.0E-03, 2000.0}, nullptr},
        DecodeCase{"NeitherMarkReadsUnderCommaMark", Header("0", "+0000", "+0000", "5.0E-03", "1.0 E-3"), ',', {},
                   kErrors[10].c_str()},
        DecodeCase{"FirstBadNormNamedUnderCommaMark", Header("0", "+0000", "+0000", "5;0E-03", "1.0 E-3"), ',', {},
                   kErrors[11].c_str()},
        DecodeCase{"PointNormBeyondDoubleUnderCommaMark", Header("0", "+0000", "+0000", "9.9E999", "1.0E-06"), ',', {},
                   "Débordement flottant"},
        DecodeCase{"CommaUnderPointMark", Header("0", "+0000", "+0000", "5,0E-03", "1.0E-06"), '.', {},
                   kErrors[9].c_str()},
        DecodeCase{"BlankElsewhereIsNotFixed", Header("0", "+0000", "+0000", "5.0 E-3", "1.0E-06"), '.', {},
                   kErrors[7].c_str()},
        DecodeCase{"NormBeyondDouble", Header("0", "+0000", "+0000", "9.9E999", "1.0E-06"), '.', {},
                   "Débordement flottant"},
        DecodeCase{"NormBelowDoubleIsZero", Header("0", "+0000", "+0000", "1E-4000", "1.0E-06"), '.', {0, 0, 0.0, 1.0E-06},
                   nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// One scaled line: the 1-based line number, one sample as received, the decimal mark, the
// separator between fields and the exact text expected.
struct LineCase {
  int line;
  std::string sample;
  char mark;
  std::string separator;
  std::string expected;
};

void PrintTo(const LineCase& c, std::ostream* out) {
  *out << "line " << c.line << " " << c.sample << " mark " << c.mark << " gives " << c.expected;
}

class ScaledLine : public ::testing::TestWithParam<LineCase> {};

// HZero 0, HNorm from '1.0E-06', VZero 2, VNorm from '5.0E-03'.
TEST_P(ScaledLine, OneChannelTimeThenVoltage) {
  const LineCase& c = GetParam();
  // The norms are written with the case's own mark so the header decodes to the same scale under
  // both marks.
  const WaveformHeader scale = DecodeWaveformHeader(
      Header("0", "+0002", "+0000", c.mark == ',' ? "5,0E-03" : "5.0E-03", c.mark == ',' ? "1,0E-06" : "1.0E-06"),
      c.mark);
  EXPECT_EQ(FormatScaledLine(c.line, scale, c.separator, c.sample, c.mark), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedLines, ScaledLine,
    ::testing::Values(LineCase{1, "+0102", '.', ";", "0;0.5"}, LineCase{2, "+0002", '.', ";", "1E-6;0"},
                      LineCase{11, "+0001", '.', ";", "1E-5;-0.005"}, LineCase{101, "-0098", '.', ";", "0.0001;-0.5"},
                      LineCase{1, "+0102", ',', ";", "0;0,5"}, LineCase{11, "+0001", ',', ";", "1E-5;-0,005"},
                      LineCase{101, "-0098", ',', ",", "0,0001,-0,5"}, LineCase{101, "-0098", '.', "", "0.0001-0.5"},
                      LineCase{4096, "$7fff", '.', " | ", "0.004095 | 163.825"},
                      LineCase{3, " -002", '.', "\t", "2E-6\t-0.02"}));

TEST(ScaledLines, TimeValuesSwitchFromExponentToPlainFormAtLine101) {
  const WaveformHeader scale = DecodeWaveformHeader(Header("0", "+0000", "+0000", "5.0E-03", "1.0E-06"), '.');
  std::vector<std::string> times;
  // With HZero 0 and HNorm 1E-6 the time of line n is (n - 1) x 1E-6, so times[k] holds line k +
  // 2, running from 1E-6 up to 0.0001.
  for (int line = 2; line <= 101; ++line) {
    const std::string text = FormatScaledLine(line, scale, ";", "+0000", '.');
    // The time is the text before the first separator; the voltage, 0 on every line here, is
    // dropped.
    times.push_back(text.substr(0, text.find(';')));
  }
  EXPECT_EQ(times[0], "1E-6");
  EXPECT_EQ(times[1], "2E-6");
  EXPECT_EQ(times[8], "9E-6");
  EXPECT_EQ(times[9], "1E-5");
  EXPECT_EQ(times[10], "1.1E-5");
  EXPECT_EQ(times[97], "9.8E-5");
  EXPECT_EQ(times[98], "9.9E-5");
  // 0.0001 is the first time written in plain form; every smaller time in this run uses the
  // exponent form.
  EXPECT_EQ(times[99], "0.0001");
  for (std::size_t k = 0; k < 99; ++k) {
    const int tenths = static_cast<int>(k) + 1;  // the time in units of 1E-6
    // Builds the shortest mantissa the formatter is expected to give: 7 gives "7E-6", 40 gives
    // "4E-5" with no ".0", and 23 gives "2.3E-5".
    const std::string expected = tenths < 10        ? std::to_string(tenths) + "E-6"
                                 : tenths % 10 == 0 ? std::to_string(tenths / 10) + "E-5"
                                                    : std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "E-5";
    EXPECT_EQ(times[k], expected) << "line " << k + 2;
  }
}

TEST(ScaledLines, SignsOfTheValues) {
  WaveformHeader scale = DecodeWaveformHeader(Header("0", "+0010", "+0005", "-5.0E-3", "1.0E-06"), '.');
  // Sample 10 sits at V-zero, giving 0 x -0.005, a negative zero that must be written "0".
  EXPECT_EQ(FormatScaledLine(1, scale, " ", "+0010", '.'), "-5E-6 0") << "no '-0' for a sample at V-zero";
  EXPECT_EQ(FormatScaledLine(6, scale, " ", "+0012", '.'), "0 -0.01");
  // With two samples, the second voltage follows another separator: (8 - 10) x -0.005 = 0.01.
  EXPECT_EQ(FormatScaledLine(1, scale, " ", "+0010", "+0008", '.'), "-5E-6 0 0.01");
  EXPECT_EQ(FormatScaledLine(2048, scale, ";;", "+0011", "-0000", '.'), "0.002042;;-0.005;;0.05");
}

TEST(ScaledLines, SampleThatIsNotAnIntegerIsNamed) {
  const WaveformHeader scale = DecodeWaveformHeader(Header("0", "+0000", "+0000", "5.0E-03", "1.0E-06"), '.');
  // Embedded letters, inner blanks, a sign before "$", an all-blank sample and five NULs must each
  // be rejected.
  for (const std::string& sample :
       std::vector<std::string>{"+01x2", "  1 2", "+$12", "     ", std::string("\0\0\0\0\0", 5)}) {
    try {
      // The first sample is valid, so the error must come from the second, and it must be a
      // ConversionError.
      FormatScaledLine(7, scale, " ", "+0001", sample, '.');
      FAIL() << sample;
    } catch (const transfer::ConversionError& error) {
      // The message quotes the sample only up to its first NUL.
      EXPECT_EQ(error.what(), IntegerError(sample.substr(0, sample.find('\0'))));
    }
  }
}

// Whole transfers. The waveform served is known, so the lines can be
// written down here.
class ScaledTransfer : public ::testing::Test {
 protected:
  // The served waveform alternates sign by position: sample k is k when k is odd and -k when even,
  // one per line, 4096 in all.
  ScaledTransfer() : sim(logs / "sim.log") {
    std::string values;
    for (int k = 1; k <= 4096; ++k) values += std::to_string(k % 2 == 1 ? k : -k) + "\n";
    WriteFileBytes(logs / "wave.dat", values);
    sim.Set("GPIBSIM_WAVEFORM", logs / "wave.dat");
    options.OutputPath = dir / "wave.txt";
    // ";" is the separator unless a test sets another.
    options.FieldSeparator = ";";
  }
  // StartUnder changes the process-wide locale and DecimalMark; restoring both here keeps a ','
  // mark from leaking into later tests.
  ~ScaledTransfer() override {
    numbers::DecimalMark = '.';
    std::setlocale(LC_ALL, "C");
  }

  // The mark the program would read at start-up under `locale`, with the
  // process locale changed too, as the window's toolkit does.
  bool StartUnder(const char* locale) {
    // A locale missing from the system returns false so the caller can skip rather than fail.
    if (std::setlocale(LC_ALL, locale) == nullptr) return false;
    // LC_ALL is set only around ReadSystemDecimalMark and put back to "C" afterwards, while the
    // process locale set above stays until the destructor.
    testing_support::SetVariable("LC_ALL", locale);
    numbers::DecimalMark = numbers::ReadSystemDecimalMark();
    testing_support::SetVariable("LC_ALL", "C");
    return true;
  }

  // dir receives the export and logs holds the simulator's files, so dir's listing shows only what
  // the transfer left.
  ScratchDir dir, logs;
  SimulatorSettings sim;
  FeedbackRecorder feedback;
  transfer::TransferOptions options;
};

TEST_F(ScaledTransfer, OneChannelUnderTheCLocale) {
  ASSERT_TRUE(StartUnder("C"));
  ASSERT_EQ(numbers::DecimalMark, '.');
  // V-zero 1, H-zero 10, V-norm 2.0E-03 and an H-norm of "1.0E 06" with a blank exponent sign,
  // read as 1E6.
  sim.Set("GPIBSIM_HEADER", "110+0001+00102.0E-031.0E 06");
  transfer::RunTransfer(options, feedback);
  const auto lines = SplitCrLfLines(ReadFileBytes(dir / "wave.txt"));
  // Seven header lines, then one line per sample: 7 + 4096.
  ASSERT_EQ(lines.size(), 4103u);
  EXPECT_EQ(lines[5], "V-norm;2.0E-03");
  EXPECT_EQ(lines[6], "H-norm;1.0E 06") << "the header lines show the blank as received";
  EXPECT_EQ(lines[7], "-10000000;0");           // line 1: time (0 - 10) x 1E6, sample +0001
  EXPECT_EQ(lines[8], "-9000000;-0.006");       // line 2: sample -0002
  EXPECT_EQ(lines[17], "0;0.02");               // line 11: sample +0011
  EXPECT_EQ(lines[4102], "4085000000;-8.194");  // line 4096: sample -4096
}

TEST_F(ScaledTransfer, TwoChannelsUnderAFrenchLocale) {
  if (!StartUnder("fr_FR.UTF-8")) GTEST_SKIP() << "fr_FR.UTF-8 is not installed (scripts/ensure-french-locale.sh)";
  ASSERT_EQ(numbers::DecimalMark, ',');
  // V-zero and H-zero are 0, and the norms are written with the French comma: 2.5E-3 and 1E-6.
  sim.Set("GPIBSIM_HEADER", "110+0000+00002,5E-031,0E-06");
  // The separator equals the decimal mark, so the fields cannot be split back apart; only the
  // exact text is checked.
  options.FieldSeparator = ",";
  options.TwoChannels = true;
  transfer::RunTransfer(options, feedback);
  const auto lines = SplitCrLfLines(ReadFileBytes(dir / "wave.txt"));
  ASSERT_EQ(lines.size(), 2055u);
  EXPECT_EQ(lines[7], "0,0,0025,-0,005");             // samples +0001, -0002
  EXPECT_EQ(lines[8], "1E-6,0,0075,-0,01");           // samples +0003, -0004
  EXPECT_EQ(lines[107], "0,0001,0,5025,-0,505");      // line 101: samples +0201, -0202
  EXPECT_EQ(lines[2054], "0,002047,10,2375,-10,24");  // line 2048: samples +4095, -4096
}

TEST_F(ScaledTransfer, FrenchMarkReadsTheInstrumentsPointAndWritesComma) {
  if (!StartUnder("fr_FR.UTF-8")) GTEST_SKIP() << "fr_FR.UTF-8 is not installed (scripts/ensure-french-locale.sh)";
  // The norms use the instrument's '.', and V-norm carries a blank exponent sign, so "2.0E 03"
  // reads as 2000 under the ',' mark.
  sim.Set("GPIBSIM_HEADER", "110+0000+00002.0E 031.0E-06");
  transfer::RunTransfer(options, feedback);
  const auto lines = SplitCrLfLines(ReadFileBytes(dir / "wave.txt"));
  ASSERT_EQ(lines.size(), 4103u);
  EXPECT_EQ(lines[5], "V-norm;2.0E 03") << "the header lines show the field as received";
  EXPECT_EQ(lines[7], "0;2000");           // sample +0001
  EXPECT_EQ(lines[8], "1E-6;-4000");       // sample -0002
  EXPECT_EQ(lines[107], "0,0001;202000");  // line 101: sample +0101
}

TEST_F(ScaledTransfer, NormReadByNeitherMarkEndsTheRunAfterTheHeaderLines) {
  if (!StartUnder("fr_FR.UTF-8")) GTEST_SKIP() << "fr_FR.UTF-8 is not installed (scripts/ensure-french-locale.sh)";
  // A previous export is planted so the test can show that a failed run leaves it in place.
  WriteFileBytes(dir / "wave.txt", "previous");
  // V-norm reads, but H-norm "1.0 E-6" has its blank outside the exponent sign position, so it
  // reads under neither mark.
  sim.Set("GPIBSIM_HEADER", "110+0000+00002.0E 031.0 E-6");
  try {
    transfer::RunTransfer(options, feedback);
    FAIL() << "the transfer went on";
  } catch (const transfer::ConversionError& error) {
    EXPECT_EQ(error.what(), DecimalError("1.0 E-6"));
  }
  // The old file stays as it was and no temporary file remains beside it.
  EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), "previous");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"wave.txt"});
}

TEST_F(ScaledTransfer, SampleThatIsNotANumberEndsTheRunAndReleasesTheInstrument) {
  std::string records;
  // Each record is five bytes followed by CR LF; only record 1000 holds a non-digit.
  for (int k = 1; k <= 4096; ++k) records += (k == 1000 ? std::string("+1?34") : std::string("+0001")) + "\r\n";
  WriteFileBytes(logs / "records.bin", records);
  sim.Set("GPIBSIM_RECORDS", logs / "records.bin");
  WriteFileBytes(dir / "wave.txt", "previous");
  try {
    transfer::RunTransfer(options, feedback);
    FAIL() << "the transfer went on";
  } catch (const transfer::ConversionError& error) {
    EXPECT_EQ(error.what(), IntegerError("+1?34"));
  }
  EXPECT_EQ(ReadFileBytes(dir / "wave.txt"), "previous");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"wave.txt"});
  // The bus calls still match those of a complete transfer, the instrument's release included.
  EXPECT_EQ(sim.Calls(), ExpectedTransferCalls());
  // The progress display and the busy cursor are both undone after the error.
  EXPECT_FALSE(feedback.progressShown);
  EXPECT_FALSE(feedback.cursorBusy);
}

TEST_F(ScaledTransfer, RawDataReadsNoHeaderFieldAsANumber) {
  // Raw data copies the header fields as text, so even bytes that are no number still give 7
  // header lines and 4096 sample lines.
  sim.Set("GPIBSIM_HEADER", "?? not numbers at all ?????");
  options.RawData = true;
  transfer::RunTransfer(options, feedback);
  EXPECT_EQ(SplitCrLfLines(ReadFileBytes(dir / "wave.txt")).size(), 4103u);
}

}  // namespace
