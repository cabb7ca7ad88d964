#include "transfer/scaled_export.h"

#include "numbers/number_error.h"
#include "numbers/number_text.h"
#include "transfer/transfer_error.h"

namespace transfer {

namespace {

// The instrument sends a blank where a norm's exponent sign '+' belongs, the
// fifth character of the field ("5.0E 03").
constexpr std::size_t kExponentSignInNorm = 4;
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

void RestoreExponentSign(std::string& header, const HeaderField& norm) {
  char& sign = header[norm.position - 1 + kExponentSignInNorm];
  if (sign == ' ') sign = '+';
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

std::string TimeValue(int line, const WaveformHeader& scale, char decimalMark) {
  return numbers::FormatGeneralNumber(LineTime(line, scale), decimalMark);
}

std::string VoltageValue(std::string_view sample, const WaveformHeader& scale, char decimalMark) {
  return numbers::FormatGeneralNumber(SampleVoltage(numbers::ParseIntegerText(sample), scale), decimalMark);
}

}  // namespace

// Differences are formed in 64 bits: five-character fields cannot overflow
// 32 bits, but a wrapped difference would print a plainly wrong value.
long double LineTime(int line, const WaveformHeader& scale) {
  const std::int64_t index = static_cast<std::int64_t>(line) - 1 - scale.HZero;
  return static_cast<long double>(index) * static_cast<long double>(scale.HNorm);
}

long double SampleVoltage(std::int32_t sample, const WaveformHeader& scale) {
  const std::int64_t steps = static_cast<std::int64_t>(sample) - scale.VZero;
  return static_cast<long double>(steps) * static_cast<long double>(scale.VNorm);
}

WaveformHeader DecodeWaveformHeader(const HeaderText& header, char decimalMark) {
  return ReportingNumberErrors([&] {
    const std::string_view text = header;
    WaveformHeader scale;
    numbers::ParseIntegerText(FieldText(text, kMemoryFractionField));  // must be a number; its value is not used
    scale.VZero = numbers::ParseIntegerText(FieldText(text, kVZeroField));
    scale.HZero = numbers::ParseIntegerText(FieldText(text, kHZeroField));

    // On a copy: the header lines already written show the blanks as received.
    std::string fixed = header;
    RestoreExponentSign(fixed, kVNormField);
    RestoreExponentSign(fixed, kHNormField);
    scale.VNorm = numbers::RoundToDouble(ReadNormField(FieldText(fixed, kVNormField), decimalMark));
    scale.HNorm = numbers::RoundToDouble(ReadNormField(FieldText(fixed, kHNormField), decimalMark));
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
