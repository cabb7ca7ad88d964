// The driver binding over a loader of this test's own, which sees every
// load, look-up and unload, and a failure UI that records the boxes and
// turns the end of the program into an exception the test can catch.
#include "gpib/gpib_binding.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "gpib/driver_library.h"
#include "gpib/failure_advice.h"
#include "gpib/gpib_report.h"
#include "gpib/program_end.h"

namespace {

// What the fake loader was asked, in order.
std::vector<std::string> loaderCalls;
bool loadFails = false;
int loadErrorNumber = 0;
std::set<std::string> missingNames;

int fakeLibrary;  // its address is the library handle
std::int32_t fake_ibsta, fake_iberr, fake_ibcnt;
std::vector<std::string> entryCalls;

std::int32_t GPIB_CALL FakeIbonl(std::int32_t ud, std::int32_t v) {
  entryCalls.push_back("ibonl " + std::to_string(ud) + " " + std::to_string(v));
  return 0;
}
std::int32_t GPIB_CALL FakeUnused(std::int32_t) { return 0; }

// The optional line a driver may give; the test says what it returns.
const char* driverAdvice = nullptr;
const char* GPIB_CALL FakeAdvice() {
  entryCalls.push_back("gpib_failure_advice");
  return driverAdvice;
}
bool exportsAdvice = false;

std::map<std::string, void*> Exports() {
  return {{"user_ibsta", &fake_ibsta},
          {"user_iberr", &fake_iberr},
          {"user_ibcnt", &fake_ibcnt},
          {"ibclr", reinterpret_cast<void*>(&FakeUnused)},
          {"ibdev", reinterpret_cast<void*>(&FakeUnused)},
          {"ibonl", reinterpret_cast<void*>(&FakeIbonl)},
          {"ibrd", reinterpret_cast<void*>(&FakeUnused)},
          {"ibrsp", reinterpret_cast<void*>(&FakeUnused)},
          {"ibtrg", reinterpret_cast<void*>(&FakeUnused)},
          {"ibwait", reinterpret_cast<void*>(&FakeUnused)},
          {"ibwrt", reinterpret_cast<void*>(&FakeUnused)}};
}

}  // namespace

namespace gpib {

DriverLibraryHandle OpenDriverLibrary(int& errorNumber) {
  loaderCalls.push_back("open");
  errorNumber = loadErrorNumber;
  return loadFails ? nullptr : &fakeLibrary;
}

void* FindDriverSymbol(DriverLibraryHandle library, const char* name) {
  EXPECT_EQ(library, &fakeLibrary);
  loaderCalls.push_back(std::string("find ") + name);
  if (missingNames.count(name) != 0) return nullptr;
  if (std::string(name) == "gpib_failure_advice") return exportsAdvice ? reinterpret_cast<void*>(&FakeAdvice) : nullptr;
  return Exports().at(name);
}

void CloseDriverLibrary(DriverLibraryHandle library) {
  EXPECT_EQ(library, &fakeLibrary);
  loaderCalls.push_back("close");
}

}  // namespace gpib

namespace {

struct ProgramEnded {
  int exitCode;
};

class RecordingUi final : public gpib::DriverFailureUi {
 public:
  void ShowErrorBox(const std::string& text) override { boxes.push_back(text); }
  [[noreturn]] void EndProgram(int exitCode) override { throw ProgramEnded{exitCode}; }
  void ShowAdvice(const std::string& advice) override {
    advices.push_back(advice);
    boxesBeforeAdvice = boxes.size();
  }
  std::vector<std::string> boxes;
  std::vector<std::string> advices;
  std::size_t boxesBeforeAdvice = 0;
};

const std::vector<std::string> kElevenLookUps = {
    "find user_ibsta", "find user_iberr", "find user_ibcnt", "find ibclr", "find ibdev", "find ibonl",
    "find ibrd",       "find ibrsp",      "find ibtrg",      "find ibwait", "find ibwrt"};

std::vector<std::string> OpenThenLookUps() {
  std::vector<std::string> calls = {"open"};
  calls.insert(calls.end(), kElevenLookUps.begin(), kElevenLookUps.end());
  return calls;
}

class Binding : public ::testing::Test {
 protected:
  void SetUp() override {
    loaderCalls.clear();
    entryCalls.clear();
    loadFails = false;
    loadErrorNumber = 0;
    missingNames.clear();
    exportsAdvice = false;
    driverAdvice = nullptr;
    gpib::Gpib = {};
    gpib::DataDevice = 0;
    gpib::SetDriverFailureUi(&ui);
  }
  void TearDown() override { gpib::SetDriverFailureUi(nullptr); }

  // Runs `action`, which must end the program, and returns its exit code.
  template <typename Action>
  int ExitCodeOf(Action action) {
    try {
      action();
    } catch (const ProgramEnded& ended) {
      return ended.exitCode;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }

  RecordingUi ui;
};

TEST_F(Binding, LibraryThatCannotBeLoadedShowsTheLoadersNumberAndEndsWithoutLookUps) {
  loadFails = true;
  loadErrorNumber = 193;
  EXPECT_EQ(ExitCodeOf([] { gpib::LoadGpibDriver(); }), 1);
  EXPECT_EQ(ui.boxes, std::vector<std::string>{"LoadLibrary FAILED!  193"});
  EXPECT_EQ(loaderCalls, std::vector<std::string>{"open"});  // no look-up, nothing unloaded
}

class MissingName : public Binding, public ::testing::WithParamInterface<const char*> {};

TEST_P(MissingName, LooksUpAllElevenThenReportsAndUnloads) {
  missingNames = {GetParam()};
  EXPECT_EQ(ExitCodeOf([] { gpib::LoadGpibDriver(); }), 1);
  EXPECT_EQ(ui.boxes, std::vector<std::string>{"GetProcAddress FAILED!"});
  std::vector<std::string> expected = OpenThenLookUps();
  expected.push_back("close");
  EXPECT_EQ(loaderCalls, expected);
  EXPECT_TRUE(entryCalls.empty());
}

INSTANTIATE_TEST_SUITE_P(EachName, MissingName,
                         ::testing::Values("user_ibsta", "user_ibcnt", "ibdev", "ibrsp", "ibtrg", "ibwait",
                                           "ibwrt"));

TEST_F(Binding, EveryTransferLoadsAgainAndEachCloseUndoesOneLoad) {
  gpib::LoadGpibDriver();
  gpib::LoadGpibDriver();
  std::vector<std::string> expected = OpenThenLookUps();
  const auto once = OpenThenLookUps();
  expected.insert(expected.end(), once.begin(), once.end());
  EXPECT_EQ(loaderCalls, expected);
  EXPECT_EQ(gpib::Gpib.DriverLibrary, &fakeLibrary);
  EXPECT_TRUE(ui.boxes.empty());

  loaderCalls.clear();
  gpib::UnloadGpibDriver();
  EXPECT_EQ(loaderCalls, std::vector<std::string>{"close"});
  gpib::UnloadGpibDriver();
  EXPECT_EQ(loaderCalls, (std::vector<std::string>{"close", "close"}));
  // A third close (another window of the same process) has no load left to
  // undo.
  gpib::UnloadGpibDriver();
  EXPECT_EQ(loaderCalls, (std::vector<std::string>{"close", "close"}));
  EXPECT_EQ(gpib::Gpib.DriverLibrary, nullptr);
}

TEST_F(Binding, UnloadWithoutAnyTransferDoesNothing) {
  gpib::UnloadGpibDriver();
  EXPECT_TRUE(loaderCalls.empty());
}

TEST_F(Binding, StatusIsReadFromTheLibraryAtEachUse) {
  gpib::LoadGpibDriver();
  const struct {
    std::int32_t ibsta;
    bool failed;
  } cases[] = {{0, false}, {0x8000, true}, {0x7FFF, false}, {0x18000, true}, {0x10000, false}, {-1, true}};
  for (const auto& c : cases) {
    fake_ibsta = c.ibsta;
    EXPECT_EQ(gpib::CurrentIbsta(), c.ibsta);
    EXPECT_EQ(gpib::GpibCallFailed(), c.failed) << c.ibsta;
  }
  fake_iberr = 6;
  fake_ibcnt = -5;
  EXPECT_EQ(gpib::CurrentIberr(), 6);
  EXPECT_EQ(gpib::CurrentIbcntl(), -5);
}

TEST_F(Binding, FailureReportShowsFourBoxesReleasesTheDeviceThenUnloads) {
  gpib::LoadGpibDriver();
  loaderCalls.clear();
  fake_ibsta = 0x8100;
  fake_iberr = 0;
  fake_ibcnt = -1;
  gpib::DataDevice = -7;  // the negative result of a failed open is passed on unchanged
  bool cleanedUp = false;
  gpib::EndOfProgramCleanup cleanup([&] { cleanedUp = ui.boxes.empty(); });

  EXPECT_EQ(ExitCodeOf([] { gpib::ReportGpibError("1-ibdev error"); }), 1);
  EXPECT_EQ(ui.boxes, (std::vector<std::string>{"1-ibdev error  ibsta = $8100  iberr = 0",
                                                "ibsta ===>   ERR  CMPL", "iberr ===>   EDVR", "ibcntl = -1"}));
  EXPECT_EQ(entryCalls, std::vector<std::string>{"ibonl -7 0"});
  // The optional name is looked up while the library is still loaded.
  EXPECT_EQ(loaderCalls, (std::vector<std::string>{"find gpib_failure_advice", "close"}));
  EXPECT_TRUE(cleanedUp) << "the clean-up must run before the first box";
  // The window closing afterwards finds the library already closed.
  loaderCalls.clear();
  gpib::UnloadGpibDriver();
  EXPECT_TRUE(loaderCalls.empty());
}

struct AdviceCase {
  const char* what;
  bool exported;
  const char* driverLine;  // what the driver's gpib_failure_advice returns
  std::int32_t iberr;
  std::string printed;  // what follows the four boxes on stderr
  std::vector<std::string> calls;
  std::vector<std::string> shown;  // what the front end is handed to show after the boxes
};

void PrintTo(const AdviceCase& c, std::ostream* out) { *out << c.what; }

class AdviceAfterTheBoxes : public Binding, public ::testing::WithParamInterface<AdviceCase> {};

TEST_P(AdviceAfterTheBoxes, TheDriversOwnLineWinsOverTheTable) {
  const AdviceCase& c = GetParam();
  exportsAdvice = c.exported;
  driverAdvice = c.driverLine;
  gpib::LoadGpibDriver();
  fake_ibsta = 0x8000;
  fake_iberr = c.iberr;
  fake_ibcnt = 9;
  gpib::DataDevice = -1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ExitCodeOf([] { gpib::ReportGpibError("1-ibdev error"); }), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
  EXPECT_EQ(ui.boxes.size(), 4u) << "the advice is no box of the report";
  EXPECT_EQ(entryCalls, c.calls);
  EXPECT_EQ(ui.advices, c.shown);
  if (!c.shown.empty()) {
    EXPECT_EQ(ui.boxesBeforeAdvice, 4u) << "the advice comes after the four boxes";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdviceAfterTheBoxes,
    ::testing::Values(
        AdviceCase{"the driver explains",
                   true,
                   "Load the card's module.",
                   0,
                   "Load the card's module.\n",
                   {"gpib_failure_advice", "ibonl -1 0"},
                   {"Load the card's module."}},
        AdviceCase{"the driver's line wins over the table's",
                   true,
                   "No such board.",
                   2,
                   "No such board.\n",
                   {"gpib_failure_advice", "ibonl -1 0"},
                   {"No such board."}},
        AdviceCase{"the driver has nothing to add",
                   true,
                   nullptr,
                   2,
                   std::string(gpib::kAdviceNoListener) + "\n",
                   {"gpib_failure_advice", "ibonl -1 0"},
                   {gpib::kAdviceNoListener}},
        AdviceCase{
            "the driver says nothing more is to be said", true, "", 2, "", {"gpib_failure_advice", "ibonl -1 0"}, {}},
        AdviceCase{
            "a driver without the name", false, nullptr, 7, std::string(gpib::kAdviceNoBoard) + "\n", {"ibonl -1 0"},
            {gpib::kAdviceNoBoard}},
        AdviceCase{"neither has a line", false, nullptr, 0, "", {"ibonl -1 0"}, {}}));

TEST_F(Binding, CleanUpsRunOnceNewestFirstAndUnregisterWhenDone) {
  std::vector<int> order;
  {
    gpib::EndOfProgramCleanup outer([&] { order.push_back(1); });
    {
      gpib::EndOfProgramCleanup gone([&] { order.push_back(99); });
    }
    gpib::EndOfProgramCleanup inner([&] { order.push_back(2); });
    gpib::RunEndOfProgramCleanups();
    gpib::RunEndOfProgramCleanups();
  }
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

}  // namespace
