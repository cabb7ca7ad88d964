// The general error report's message, the same for both windows: UTF-8,
// with the instrument's bytes in a conversion error read as Windows-1252.
#include "app/failure_message.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "transfer/transfer_error.h"

namespace {

struct BytesCase {
  const char* label;
  std::string bytes;
  std::string utf8;
};

void PrintTo(const BytesCase& c, std::ostream* out) { *out << c.label; }

const BytesCase kBytesCases[] = {
    {"Ascii", "+0102", "+0102"},
    {"DegreeSign", "1\xB0", "1\xC2\xB0"},
    {"EuroSign", "\x80", "\xE2\x82\xAC"},
    {"LastOfTheHighControls", "\x9F", "\xC5\xB8"},
    {"LastByte", "\xFF", "\xC3\xBF"},
    {"UndefinedByteIsTheControlOfItsNumber", "\x81", "\xC2\x81"},
    {"NotUtf8EvenWhenItLooksSo", "\xC3\xA9", "\xC3\x83\xC2\xA9"},
    {"NulKept", std::string("a\0b", 3), std::string("a\0b", 3)},
};

class Windows1252Text : public testing::TestWithParam<BytesCase> {};

TEST_P(Windows1252Text, ReadsAsUtf8) { EXPECT_EQ(app::Windows1252ToUtf8(GetParam().bytes), GetParam().utf8); }

INSTANTIATE_TEST_SUITE_P(Table, Windows1252Text, testing::ValuesIn(kBytesCases),
                         [](const testing::TestParamInfo<BytesCase>& info) { return std::string(info.param.label); });

TEST(FailureMessage, ConversionErrorShowsTheInstrumentsBytesAsWindows1252) {
  const transfer::ConversionError degree("'11\xB0' n'est pas une valeur enti\xC3\xA8re correcte.", "11\xB0");
  EXPECT_EQ(app::FailureMessage(degree), "'11\xC2\xB0' n'est pas une valeur enti\xC3\xA8re correcte.");
  const transfer::ConversionError euro(
      "'5.0E\x80"
      "03' n'est pas une valeur flottante correcte",
      "5.0E\x80"
      "03");
  EXPECT_EQ(app::FailureMessage(euro),
            "'5.0E\xE2\x82\xAC"
            "03' n'est pas une valeur flottante correcte");
}

TEST(FailureMessage, OtherMessagesAreTheirOwnUtf8) {
  // A conversion error whose message does not quote its text is left alone,
  // as is every other failure.
  const transfer::ConversionError unquoted("D\xC3\xA9passement \xB0", "\xB0");
  EXPECT_EQ(app::FailureMessage(unquoted), "D\xC3\xA9passement \xB0");
  EXPECT_EQ(app::FailureMessage(transfer::FileError("Acc\xC3\xA8s au fichier refus\xC3\xA9", 13)),
            "Acc\xC3\xA8s au fichier refus\xC3\xA9");
  EXPECT_EQ(app::FailureMessage(std::runtime_error("\xB0")), "\xB0");
}

}  // namespace
