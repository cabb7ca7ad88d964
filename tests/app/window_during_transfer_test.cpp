// What the window lets through while a transfer runs: the system's messages
// at a bounded pace, no command, and a close only once the transfer is over.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "app/message_pace.h"
#include "app/transfer_guard.h"

namespace {

using std::chrono::milliseconds;
using Clock = app::MessagePace::Clock;

TEST(MessagePace, DueAtTheFirstStepThenOnceAnIntervalHasPassed) {
  struct Step {
    int atMs;
    bool due;
  };
  const Step steps[] = {{1000, true},  {1000, false}, {1049, false}, {1050, true}, {1051, false},
                        {1099, false}, {1230, true},  {1279, false}, {1280, true}};
  app::MessagePace pace(milliseconds(50));
  for (const Step& step : steps)
    EXPECT_EQ(pace.Due(Clock::time_point(milliseconds(step.atMs))), step.due) << "at " << step.atMs << " ms";
}

TEST(TransferGuard, CommandsWaitAndACloseIsKeptForTheEnd) {
  app::TransferGuard guard;
  EXPECT_TRUE(guard.CommandAllowed());
  EXPECT_TRUE(guard.CloseNow());
  EXPECT_FALSE(guard.TakeCloseRequest());  // closing when idle leaves nothing for later
  {
    const app::TransferGuard::Running transfer(guard);
    EXPECT_TRUE(guard.TransferRunning());
    EXPECT_FALSE(guard.CommandAllowed());
    EXPECT_FALSE(guard.CloseNow());
    EXPECT_FALSE(guard.CloseNow());
    EXPECT_FALSE(guard.TakeCloseRequest());  // not before the transfer has ended
  }
  EXPECT_FALSE(guard.TransferRunning());
  EXPECT_TRUE(guard.CommandAllowed());
  EXPECT_TRUE(guard.TakeCloseRequest());
  EXPECT_FALSE(guard.TakeCloseRequest());  // carried out once
  { const app::TransferGuard::Running transfer(guard); }
  EXPECT_FALSE(guard.TakeCloseRequest());  // a transfer without a request leaves none
}

}  // namespace
