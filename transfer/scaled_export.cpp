#include "transfer/scaled_export.h"

#include "numbers/number_error.h"
#include "numbers/number_text.h"
#include "transfer/transfer_error.h"

namespace transfer {

namespace {

// Where the header's number fields stand (0-based) and how long they are.
constexpr std::size_t kMemoryFraction = 2;
constexpr std::size_t kVZero = 3, kHZero = 8, kZeroLength = 5;
constexpr std::size_t kVNorm = 13, kHNorm = 20, kNormLength = 7;
// The instrument sends a blank where the norms' exponent sign '+' belongs.
constexpr std::size_t kVNormExponentSign = 17, kHNormExponentSign = 24;
constexpr char kInstrumentMark = '.';

// A number error ends the transfer like a file error does: it reaches the
// front ends as a transfer's own failure, with the same message and text.
template <typename Work>
auto ReportingNumberErrors(Work work) -> decltype(work()) {
  try {
    return work();
  } catch (const numbers::ConversionError& error) {
    throw ConversionError(error.what(), error.Text());
  } catch (const numbers::FloatOverflowError& error) {
    throw FloatOverflowError(error.what());
  }
}

void RestoreExponentSign(std::string& header, std::size_t position) {
  if (header[position] == ' ') header[position] = '+';
}

// The instrument writes its norms with '.' whatever the system's mark, while
// the files it wrote under other marks must still read the same: the field
// is read with the system's mark first, then with the instrument's own. When
// both fail, the error is the one the system's mark gave.
long double ReadNormField(std::string_view field, char decimalMark) {
  try {
    return numbers::ParseDecimalText(field, decimalMark);
  } catch (const numbers::ConversionError&) {
    if (decimalMark != kInstrumentMark) {
      try {
        return numbers::ParseDecimalText(field, kInstrumentMark);
      } catch (const numbers::ConversionError&) {
      }
    }
    throw;
  }
}

// Differences are formed in 64 bits: five-character fields cannot overflow
// 32 bits, but a wrapped difference would print a plainly wrong value.
std::string TimeValue(int line, const WaveformHeader& scale, char decimalMark) {
  const std::int64_t index = static_cast<std::int64_t>(line) - 1 - scale.HZero;
  return numbers::FormatGeneralNumber(static_cast<long double>(index) * static_cast<long double>(scale.HNorm),
                                      decimalMark);
}

std::string VoltageValue(std::string_view sample, const WaveformHeader& scale, char decimalMark) {
  const std::int64_t steps = static_cast<std::int64_t>(numbers::ParseIntegerText(sample)) - scale.VZero;
  return numbers::FormatGeneralNumber(static_cast<long double>(steps) * static_cast<long double>(scale.VNorm),
                                      decimalMark);
}

}  // namespace

WaveformHeader DecodeWaveformHeader(const HeaderText& header, char decimalMark) {
  return ReportingNumberErrors([&] {
    const std::string_view text = header;
    WaveformHeader scale;
    numbers::ParseIntegerText(text.substr(kMemoryFraction, 1));  // must be a number; its value is not used
    scale.VZero = numbers::ParseIntegerText(text.substr(kVZero, kZeroLength));
    scale.HZero = numbers::ParseIntegerText(text.substr(kHZero, kZeroLength));

    // On a copy: the header lines already written show the blanks as received.
    std::string fixed = header;
    RestoreExponentSign(fixed, kVNormExponentSign);
    RestoreExponentSign(fixed, kHNormExponentSign);
    const std::string_view fixedText = fixed;
    scale.VNorm = numbers::RoundToDouble(ReadNormField(fixedText.substr(kVNorm, kNormLength), decimalMark));
    scale.HNorm = numbers::RoundToDouble(ReadNormField(fixedText.substr(kHNorm, kNormLength), decimalMark));
    return scale;
  });
}

std::string FormatScaledLine(int line, const WaveformHeader& scale, std::string_view separator,
                             std::string_view sample, char decimalMark) {
  return ReportingNumberErrors([&] {
    std::string text = TimeValue(line, scale, decimalMark);
    text += separator;
    text += VoltageValue(sample, scale, decimalMark);
    return text;
  });
}

std::string FormatScaledLine(int line, const WaveformHeader& scale, std::string_view separator,
                             std::string_view firstSample, std::string_view secondSample, char decimalMark) {
  std::string text = FormatScaledLine(line, scale, separator, firstSample, decimalMark);
  text += separator;
  text += ReportingNumberErrors([&] { return VoltageValue(secondSample, scale, decimalMark); });
  return text;
}

}  // namespace transfer
