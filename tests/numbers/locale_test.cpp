// The number rules follow only the decimal mark they are given, never the
// process locale that the window toolkit sets; and the system's mark is read
// from the environment without touching the process locale.
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "numbers/decimal_mark.h"
#include "numbers/number_error.h"
#include "numbers/number_text.h"

namespace numbers {
namespace {

#ifdef _WIN32
constexpr const char* kFrench = "French_France.1252";
#else
constexpr const char* kFrench = "fr_FR.UTF-8";
#endif

#ifndef _WIN32
bool LocaleExists(const char* name) {
  const locale_t probe = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
  if (probe == static_cast<locale_t>(0)) return false;
  freelocale(probe);
  return true;
}
#endif

// Everything the rules produce for a set of inputs, errors included.
std::vector<std::string> Outputs() {
  const long double values[] = {0.0L, -2.5L, 0.0001L, 1E-5L, 1234567890123456.0L, 40.955L, -1E300L};
  const char* decimals[] = {"2.5", "2,5", " -1.0E-06 ", "5,0E-03", "1E4999", "."};
  const char* integers[] = {"+0100", "$FFFF", "1 2", " -050"};
  std::vector<std::string> out;
  for (const char mark : {'.', ','}) {
    for (const long double value : values) out.push_back(FormatGeneralNumber(value, mark));
    for (const char* text : decimals) {
      try {
        out.push_back(FormatGeneralNumber(ParseDecimalText(text, mark), mark));
      } catch (const ConversionError& error) {
        out.push_back(error.what());
      }
    }
  }
  for (const char* text : integers) {
    try {
      out.push_back(std::to_string(ParseIntegerText(text)));
    } catch (const ConversionError& error) {
      out.push_back(error.what());
    }
  }
  return out;
}

class ProcessLocale : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = setlocale(LC_ALL, nullptr); }
  void TearDown() override { setlocale(LC_ALL, saved_.c_str()); }

 private:
  std::string saved_;
};

TEST_F(ProcessLocale, FrenchProcessLocaleChangesNoOutput) {
  const std::vector<std::string> underC = Outputs();
  if (setlocale(LC_ALL, kFrench) == nullptr) GTEST_SKIP() << kFrench << " is not installed";
  // The C library's own readers and writers now take ',' for the point.
  ASSERT_STREQ(localeconv()->decimal_point, ",");
  EXPECT_EQ(Outputs(), underC);
}

#ifndef _WIN32
// The system's mark comes from these variables on POSIX systems only;
// Windows has its regional settings instead.

// Sets environment variables for one test and puts the old values back.
class LocaleEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = getenv(name);
      saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    processLocale_ = setlocale(LC_ALL, nullptr);
  }
  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
    EXPECT_EQ(setlocale(LC_ALL, nullptr), processLocale_) << "the process locale was changed";
  }
  static void Set(const char* name, const char* value) { setenv(name, value, 1); }
  static void SkipWithoutFrench() {
    if (!LocaleExists(kFrench)) GTEST_SKIP() << kFrench << " is not installed";
  }

 private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
  std::vector<std::optional<std::string>> saved_;
  std::string processLocale_;
};

TEST_F(LocaleEnvironment, DefaultsToThePoint) { EXPECT_EQ(ReadSystemDecimalMark(), '.'); }

TEST_F(LocaleEnvironment, ReadsTheCLocale) {
  Set("LC_ALL", "C");
  EXPECT_EQ(ReadSystemDecimalMark(), '.');
}

TEST_F(LocaleEnvironment, FallsBackToThePointForAnUnknownLocale) {
  Set("LC_ALL", "xx_NOWHERE.UTF-8");
  EXPECT_EQ(ReadSystemDecimalMark(), '.');
}

TEST_F(LocaleEnvironment, ReadsFrenchFromLcAll) {
  SkipWithoutFrench();
  Set("LC_ALL", kFrench);
  EXPECT_EQ(ReadSystemDecimalMark(), ',');
}

TEST_F(LocaleEnvironment, ReadsFrenchFromLcNumeric) {
  SkipWithoutFrench();
  Set("LC_NUMERIC", kFrench);
  EXPECT_EQ(ReadSystemDecimalMark(), ',');
}

TEST_F(LocaleEnvironment, ReadsFrenchFromLang) {
  SkipWithoutFrench();
  Set("LANG", kFrench);
  EXPECT_EQ(ReadSystemDecimalMark(), ',');
}

TEST_F(LocaleEnvironment, LcAllOverridesLcNumeric) {
  SkipWithoutFrench();
  Set("LC_ALL", "C");
  Set("LC_NUMERIC", kFrench);
  EXPECT_EQ(ReadSystemDecimalMark(), '.');
}

TEST_F(LocaleEnvironment, LcNumericOverridesLang) {
  SkipWithoutFrench();
  Set("LC_NUMERIC", "C");
  Set("LANG", kFrench);
  EXPECT_EQ(ReadSystemDecimalMark(), '.');
}
#endif  // !_WIN32

}  // namespace
}  // namespace numbers
