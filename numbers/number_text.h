// How the program reads integers and decimal numbers from the instrument's
// text and writes decimal numbers into the export file. The results never
// depend on the process locale: only the `decimalMark` given counts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "numbers/decimal_mark.h"

namespace numbers {

// Optional blanks, then digits with an optional sign, or '$' and hexadecimal
// digits taken as a 32-bit pattern; nothing after. The text ends at its first
// NUL. Throws ConversionError "'text' n'est pas une valeur entière correcte".
std::int32_t ParseIntegerText(std::string_view text);

// Optional blanks, sign, digits, `decimalMark` and digits, exponent, blanks.
// Gives the extended value nearest to the text. The text ends at its first
// NUL. Throws ConversionError "'text' n'est pas une valeur flottante correcte",
// also when the value is beyond the extended range.
long double ParseDecimalText(std::string_view text, char decimalMark = DecimalMark);

// The value with 15 significant digits, in plain or exponent form as its
// size asks, with `decimalMark`; "0" for zero of either sign and subnormals.
std::string FormatGeneralNumber(long double value, char decimalMark = DecimalMark);

// The double nearest to `value`. Throws FloatOverflowError when the value is
// beyond the double range; one too small for a double becomes subnormal or 0.
double RoundToDouble(long double value);

}  // namespace numbers
