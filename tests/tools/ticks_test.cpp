// The demo server's tick schedule: fixed, catching up after a late tick, and
// started afresh when the server has fallen far behind.
#include <gtest/gtest.h>

#include <chrono>

#include "server/ticks.hpp"

namespace tv::feed_tool {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct TickCase {
    const char* what;
    Clock::duration finished_after_due;  // when the tick's work ended, after it was due
    Clock::duration next_after_due;      // when the next tick is due, after this one was
};

TEST(TickSchedule, KeepsTheScheduleUnlessFarBehind) {
    const Clock::time_point due = Clock::time_point{} + 1h;
    const Clock::duration interval = 100ms;
    for (const TickCase& c : {
             TickCase{"on time", 3ms, 100ms},
             TickCase{"late: the next is due at once", 250ms, 100ms},
             TickCase{"exactly ten intervals behind still catches up", 1000ms, 100ms},
             TickCase{"further behind starts afresh", 1001ms, 1101ms},
         }) {
        EXPECT_EQ(next_tick_due(due, due + c.finished_after_due, interval) - due, c.next_after_due) << c.what;
    }
}

}  // namespace

}  // namespace tv::feed_tool
