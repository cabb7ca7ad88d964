// The plain-words line after the four boxes, from the program's own table:
// which status values give which advice, that everything else gives none,
// and that each platform reads only lines that are true there.
#include "gpib/failure_advice.h"

#include <gtest/gtest.h>

#include <string>

#include "gpib/gpib_status.h"

namespace {

using gpib::FailureAdvice;

struct AdviceCase {
  const char* what;
  std::int32_t ibsta;
  std::int32_t iberr;
  const char* advice;  // "" for none
};

void PrintTo(const AdviceCase& c, std::ostream* out) { *out << c.what; }

class AdviceTable : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(AdviceTable, NamesTheLikelyCause) {
  const AdviceCase& c = GetParam();
  EXPECT_EQ(FailureAdvice(c.ibsta, c.iberr), c.advice);
}

constexpr std::int32_t kErr = gpib::kIbstaErr;
constexpr std::int32_t kErrTmoCmpl = gpib::kIbstaErr | gpib::kIbstaTmo | gpib::kIbstaCmpl;

INSTANTIATE_TEST_SUITE_P(
    Table, AdviceTable,
    ::testing::Values(AdviceCase{"no listener (ENOL)", kErr, gpib::kEnol, gpib::kAdviceNoListener},
                      AdviceCase{"read time-out (EABO)", kErrTmoCmpl, gpib::kEabo, gpib::kAdviceNoListener},
                      AdviceCase{"abort without time-out (EABO)", kErr, gpib::kEabo, gpib::kAdviceNoListener},
                      AdviceCase{"time-out under another code", kErrTmoCmpl, gpib::kEarg, gpib::kAdviceNoListener},
                      AdviceCase{"no board 0 (ENEB)", kErr, gpib::kEneb, gpib::kAdviceNoBoard},
                      // A system error's number means something only to its
                      // driver: the table does not guess.
                      AdviceCase{"driver error (EDVR)", kErr, gpib::kEdvr, ""},
                      AdviceCase{"ECIC", kErr, gpib::kEcic, ""}, AdviceCase{"EARG", kErr, gpib::kEarg, ""},
                      AdviceCase{"unnamed code", kErr, 9, ""}, AdviceCase{"negative code", kErr, -1, ""}));

// What a line may not say on a platform: another platform's tools.
#ifdef _WIN32
const char* const kForeignWords[] = {"modprobe", "gpib_config", "gpib.conf", "/dev/", "sudo", "adduser", "minor ="};
#else
const char* const kForeignWords[] = {"NI MAX", "GPIB-32.dll", "Windows"};
#endif

TEST(AdviceOfThisPlatform, NeverNamesAnotherPlatformsTools) {
  for (std::int32_t iberr = -1; iberr <= 21; ++iberr) {
    for (std::int32_t ibsta : {kErr, kErrTmoCmpl, 0}) {
      const std::string advice = FailureAdvice(ibsta, iberr);
      for (const char* word : kForeignWords) {
        EXPECT_EQ(advice.find(word), std::string::npos) << "iberr " << iberr << ", ibsta " << ibsta << ": " << advice;
      }
    }
  }
}

}  // namespace
