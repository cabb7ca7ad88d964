// libFuzzer target for the number rules: no input may crash them, under
// either decimal mark, and every value that the writer puts into an export
// file must read back to a value that it writes the same way.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "numbers/number_error.h"
#include "numbers/number_text.h"

namespace {

void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

bool Written(char c, char mark) { return (c >= '0' && c <= '9') || c == '-' || c == 'E' || c == mark; }

// Write, read back, write again: the two texts must be the same.
void CheckRoundTrip(long double value, char mark) {
  const std::string text = numbers::FormatGeneralNumber(value, mark);
  for (const char c : text) {
    if (!Written(c, mark)) Fail("unexpected character in", text);
  }
  if (text.size() > 24) Fail("text too long", text);
  long double back = 0;
  try {
    back = numbers::ParseDecimalText(text, mark);
  } catch (const numbers::ConversionError& error) {
    Fail("written text not read back", error.what());
  }
  const std::string again = numbers::FormatGeneralNumber(back, mark);
  if (again != text) Fail("round trip changed the text", text + " -> " + again);
}

// The values the program can meet: those of the double range, and extended
// values down to well above the subnormals (a text near the smallest normal
// reads back as a subnormal, which is written "0").
bool InWrittenRange(long double value) {
  const long double magnitude = std::fabs(value);
  return magnitude == 0 || (magnitude <= DBL_MAX && magnitude >= 0x1p-16000L);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  try {
    const std::int32_t value = numbers::ParseIntegerText(text);
    if (numbers::ParseIntegerText(std::to_string(value)) != value) Fail("integer not read back", std::string(text));
  } catch (const numbers::ConversionError&) {
  }

  for (const char mark : {'.', ','}) {
    try {
      const long double value = numbers::ParseDecimalText(text, mark);
      if (!std::isfinite(value)) Fail("reader gave a non-finite value for", std::string(text));
      if (InWrittenRange(value)) CheckRoundTrip(value, mark);
      try {
        numbers::RoundToDouble(value);
      } catch (const numbers::FloatOverflowError&) {
        if (std::fabs(value) < DBL_MAX) Fail("double overflow below DBL_MAX for", std::string(text));
      }
    } catch (const numbers::ConversionError& error) {
      if (std::string_view(error.what()).find(" n'est pas une valeur flottante correcte") == std::string_view::npos) {
        Fail("wrong message", error.what());
      }
    }
  }

  // The same bytes as a stored value: any 80-bit pattern, NaNs and the
  // encodings the FPU refuses included, and as a double.
  if (size >= 10) {
    long double value = 0;
    std::memcpy(&value, data, 10);
    for (const char mark : {'.', ','}) {
      const std::string written = numbers::FormatGeneralNumber(value, mark);
      if (written.empty()) Fail("empty text", "");
      if (std::isfinite(value) && InWrittenRange(value)) CheckRoundTrip(value, mark);
    }
  }
  if (size >= 8) {
    double value = 0;
    std::memcpy(&value, data + size - 8, 8);
    if (std::isfinite(value)) {
      for (const char mark : {'.', ','}) CheckRoundTrip(value, mark);
      // A scaled value: a sample difference times a norm, in extended precision.
      const auto difference = static_cast<std::int16_t>(data[0] | (data[1] << 8));
      const long double scaled = static_cast<long double>(difference) * value;
      if (InWrittenRange(scaled)) CheckRoundTrip(scaled, '.');
    }
  }
  return 0;
}
