// The texts of the four error boxes that report a failed driver call.
#include <gtest/gtest.h>

#include "gpib/gpib_report.h"

namespace {

using gpib::CountText;
using gpib::ErrorCodeText;
using gpib::StatusFlagsText;
using gpib::StatusSummaryText;

struct StatusCase {
  std::int32_t ibsta;
  const char* summary;  // first box, for "2-ibrd error" and iberr 6
  const char* flags;    // second box
};

class StatusBoxes : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusBoxes, ShowHexWithAtLeastFourDigitsAndNameBitsFromFifteenDown) {
  const StatusCase& c = GetParam();
  EXPECT_EQ(StatusSummaryText("2-ibrd error", c.ibsta, 6), c.summary);
  EXPECT_EQ(StatusFlagsText(c.ibsta), c.flags);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StatusBoxes,
    ::testing::Values(
        StatusCase{0, "2-ibrd error  ibsta = $0000  iberr = 6", "ibsta ===> "},
        StatusCase{0x8100, "2-ibrd error  ibsta = $8100  iberr = 6", "ibsta ===>   ERR  CMPL"},
        StatusCase{0x0100, "2-ibrd error  ibsta = $0100  iberr = 6", "ibsta ===>   CMPL"},
        StatusCase{0x18000, "2-ibrd error  ibsta = $18000  iberr = 6", "ibsta ===>   ERR"},
        StatusCase{-1, "2-ibrd error  ibsta = $FFFFFFFF  iberr = 6",
                   "ibsta ===>   ERR  TMO  END  SRQI  RQS  SPOLL  EVENT  CMPL  LOK  REM  CIC  ATN  TACS  LACS  DTAS  DCAS"},
        StatusCase{0xC1A5, "2-ibrd error  ibsta = $C1A5  iberr = 6",
                   "ibsta ===>   ERR  TMO  CMPL  LOK  CIC  LACS  DCAS"},
        StatusCase{0x0001, "2-ibrd error  ibsta = $0001  iberr = 6", "ibsta ===>   DCAS"}));

TEST(ErrorCodeBox, NamesEveryKnownCodeAndNothingElse) {
  const std::pair<std::int32_t, const char*> known[] = {
      {0, "EDVR"}, {1, "ECIC"}, {2, "ENOL"},  {3, "EADR"},  {4, "EARG"},  {5, "ESAC"},
      {6, "EABO"}, {7, "ENEB"}, {8, "EDMA"},  {10, "EOIP"}, {11, "ECAP"}, {12, "EFSO"},
      {14, "EBUS"}, {15, "ESTB"}, {16, "ESRQ"}, {20, "ETAB"}};
  for (const auto& [code, name] : known) EXPECT_EQ(ErrorCodeText(code), std::string("iberr ===>   ") + name) << code;
  for (std::int32_t code : {9, 13, 17, 18, 19, 21, 100, -1, INT32_MIN, INT32_MAX})
    EXPECT_EQ(ErrorCodeText(code), "iberr ===> ") << code;
}

TEST(SummaryAndCountBoxes, ShowSignedDecimals) {
  EXPECT_EQ(StatusSummaryText("1-ibdev error", 0x8000, -3), "1-ibdev error  ibsta = $8000  iberr = -3");
  EXPECT_EQ(CountText(0), "ibcntl = 0");
  EXPECT_EQ(CountText(7), "ibcntl = 7");
  EXPECT_EQ(CountText(-42), "ibcntl = -42");
}

}  // namespace
