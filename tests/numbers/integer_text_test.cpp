/*
 * Checks ParseIntegerText, which reads an instrument field as a 32-bit signed integer: decimal
 * with optional leading spaces and sign, or '$' and hexadecimal digits taken as a 32-bit pattern.
 * Any other text throws ConversionError, whose message quotes the text up to its first NUL.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "numbers/number_error.h"
#include "numbers/number_text.h"

namespace numbers {
namespace {

using namespace std::string_literals;

struct IntegerCase {
  std::string text;
  std::int32_t expected;
};

TEST(ParseIntegerText, ReadsFieldsOfTheInstrument) {
  // Hex fields are bit patterns, so $FFFFFFFF is -1 and $80000000 is INT32_MIN; leading zeros in
  // either form do not count toward the width.
  const IntegerCase cases[] = {
      {"+0100", 100},
      {" -050", -50},
      {"  100", 100},
      {"00000", 0},
      {"-0", 0},
      {"7", 7},
      {"$00FF", 255},
      {"$7fff", 32767},
      {"$aBcD", 0xABCD},
      {"  $10", 16},
      {"2147483647", 2147483647},
      {"-2147483647", -2147483647},
      {"+00000000002147483647", 2147483647},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"$7FFFFFFF", INT32_MAX},
      {"$0000000000FFFFFFFF", -1},
      // A NUL ends the field; what follows it is never looked at.
      {"12\0\0\0"s, 12},
      {"1\0"
       "23"s,
       1},
      {"-7\0x y"s, -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text '" + c.text + "'");
    EXPECT_EQ(ParseIntegerText(c.text), c.expected);
  }
}

struct RejectedCase {
  std::string text;
  std::string shown;  // what the message quotes: the text up to its first NUL
};

TEST(ParseIntegerText, RejectsOtherTextsNamingThemInTheMessage) {
  // Decimal texts stop at ±2147483647, so INT32_MIN is reachable only in hex; nine significant hex
  // digits, a sign before '$' and trailing spaces are all rejected.
  const RejectedCase cases[] = {
      {"12 34", "12 34"},
      {"0100 ", "0100 "},
      {"- 12", "- 12"},
      {"+$12", "+$12"},
      {"-$12", "-$12"},
      {"$", "$"},
      {"$ 12", "$ 12"},
      {"$-1", "$-1"},
      {"$G", "$G"},
      {"$100000000", "$100000000"},
      {"     ", "     "},
      {"", ""},
      {"+", "+"},
      {"-", "-"},
      {"++1", "++1"},
      {"-2147483648", "-2147483648"},
      {"2147483648", "2147483648"},
      {"99999999999999999999999", "99999999999999999999999"},
      {"\t12", "\t12"},
      {"12\t", "12\t"},
      {"1.0", "1.0"},
      {"1,0", "1,0"},
      {"1e3", "1e3"},
      {"0x10", "0x10"},
      {"12a", "12a"},
      {"\0"
       "12"s,
       ""},
      {"12 \0"
       "x"s,
       "12 "},
      {" \0\0\0\0"s, " "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text '" + c.text + "'");
    try {
      // Reaching the next line means an invalid text was read; the value it gave is shown in the
      // failure.
      const std::int32_t value = ParseIntegerText(c.text);
      ADD_FAILURE() << "read as " << value;
    } catch (const ConversionError& error) {
      EXPECT_EQ(std::string(error.what()), "'" + c.shown + "' n'est pas une valeur entière correcte");
    }
  }
}

}  // namespace
}  // namespace numbers
