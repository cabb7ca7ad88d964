// The plain-words line after the four boxes: which status values give which
// advice, and that everything else gives none.
#include <gtest/gtest.h>

#include "gpib/failure_advice.h"
#include "gpib/gpib_status.h"

namespace {

using gpib::FailureAdvice;

struct AdviceCase {
  const char* what;
  std::int32_t ibsta;
  std::int32_t iberr;
  std::int32_t ibcntl;
  const char* advice;  // "" for none
};

void PrintTo(const AdviceCase& c, std::ostream* out) { *out << c.what; }

class AdviceTable : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(AdviceTable, NamesTheLikelyCause) {
  const AdviceCase& c = GetParam();
  EXPECT_EQ(FailureAdvice(c.ibsta, c.iberr, c.ibcntl), c.advice);
}

constexpr std::int32_t kErr = gpib::kIbstaErr;
constexpr std::int32_t kErrTmoCmpl = gpib::kIbstaErr | gpib::kIbstaTmo | gpib::kIbstaCmpl;

INSTANTIATE_TEST_SUITE_P(
    Table, AdviceTable,
    ::testing::Values(
        AdviceCase{"adapter without backend (ELIBACC)", kErr, 0, 79, gpib::kAdviceNoDriver},
        AdviceCase{"no device file (ENOENT)", kErr, 0, 2, gpib::kAdviceNoDeviceFile},
        AdviceCase{"no driver behind the file (ENODEV)", kErr, 0, 19, gpib::kAdviceNoDeviceFile},
        AdviceCase{"no driver behind the file (ENXIO)", kErr, 0, 6, gpib::kAdviceNoDeviceFile},
        AdviceCase{"not in group gpib (EACCES)", kErr, 0, 13, gpib::kAdviceNoPermission},
        AdviceCase{"not allowed (EPERM)", kErr, 0, 1, gpib::kAdviceNoPermission},
        AdviceCase{"no listener (ENOL)", kErr, 2, 0, gpib::kAdviceNoListener},
        AdviceCase{"read time-out (EABO)", kErrTmoCmpl, 6, 0, gpib::kAdviceNoListener},
        AdviceCase{"abort without time-out (EABO)", kErr, 6, 3, gpib::kAdviceNoListener},
        AdviceCase{"time-out under another code", kErrTmoCmpl, 4, 0, gpib::kAdviceNoListener},
        AdviceCase{"no board 0 (ENEB)", kErr, 7, 0, gpib::kAdviceNoBoard},
        // The count decides only for EDVR: ENOL's 2 is not ENOENT's.
        AdviceCase{"EDVR with an unknown system error", kErr, 0, 5, ""},
        AdviceCase{"EDVR with no system error (the simulator)", kErr, 0, 0, ""},
        AdviceCase{"the system error's number under another code", kErr, 4, 13, ""},
        AdviceCase{"ECIC", kErr, 1, 0, ""},
        AdviceCase{"EARG", kErr, 4, 0, ""},
        AdviceCase{"unnamed code", kErr, 9, 79, ""},
        AdviceCase{"negative code", kErr, -1, 2, ""}));

}  // namespace
