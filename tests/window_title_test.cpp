// The window's title and its speed steps.

#include <gtest/gtest.h>

#include "window/window_title.h"

namespace {

TEST(WindowTitle, SaysWhatTheRunIsDoing)
{
    struct Case {
        const char* what;
        host::TitleState state;
        const char* title;
    };
    const Case cases[] = {
        {"playing", {}, "orbilo"},
        {"skipping", {.skipping = true, .skipping_to_ns = 28'000'000'000}, "orbilo - skipping to 28.0 s"},
        {"paused at half speed", {.paused = true, .speed = 0.5},
         "orbilo - paused (F12+P resumes, F12+. steps a frame) - 1/2x speed"},
        {"fast, with a notice", {.speed = 4, .notice = "screenshot saved to /tmp/a.png"},
         "orbilo - 4x speed - screenshot saved to /tmp/a.png"},
        {"ended, whatever the speed", {.paused = true, .speed = 2, .ended = "ended: press a key to close"},
         "orbilo - ended: press a key to close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(host::window_title("orbilo", c.state), c.title);
    }
}

TEST(WindowTitle, SpeedsStepByPowersOfTwoWithinTheClocksRange)
{
    EXPECT_EQ(host::next_speed(1, true), 2);
    EXPECT_EQ(host::next_speed(1, false), 0.5);
    // A speed between steps goes to the neighbouring power of two, so 1.5 becomes 2 or 1, not 3 or
    // 0.75.
    EXPECT_EQ(host::next_speed(1.5, true), 2);
    EXPECT_EQ(host::next_speed(1.5, false), 1);
    // At 8 and at 1/8 a further step returns the same speed.
    EXPECT_EQ(host::next_speed(8, true), 8);
    EXPECT_EQ(host::next_speed(0.125, false), 0.125);
    EXPECT_EQ(host::speed_text(0.125), "1/8x");
    EXPECT_EQ(host::speed_text(1.5), "1.5x");
    EXPECT_EQ(host::speed_text(8), "8x");
}

}  // namespace
