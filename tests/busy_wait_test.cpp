// Busy waits that follow each other: each one lasts as long as on the real machine, though the
// machine skips the polls in between.

#include <gtest/gtest.h>

#include "dos.h"
#include "libs.h"
#include "machine_fixture.h"
#include "vga_timing.h"

namespace {

using BusyWait = MachineTest;

TEST_F(BusyWait, TimeDelaysCalledBackToBackEachLastOneTick)
{
    Time_Delay(1);  // to the start of a tick
    const std::uint32_t start = machine.tick_count();
    for (int i = 0; i < 31; ++i)
        Time_Delay(1);
    EXPECT_EQ(machine.tick_count() - start, 31u);
    Time_Delay(3);
    EXPECT_EQ(machine.tick_count() - start, 34u);
}

TEST_F(BusyWait, RetraceWaitsCalledBackToBackEachLastOneFrame)
{
    const auto wait_for_retrace = [] {
        while (inp(0x3DA) & pc::StatusVerticalRetrace) {
        }
        while (!(inp(0x3DA) & pc::StatusVerticalRetrace)) {
        }
    };
    wait_for_retrace();
    const std::int64_t first = pc::vga_frames_synced_by(machine.now());
    for (int i = 0; i < 10; ++i)
        wait_for_retrace();
    EXPECT_EQ(pc::vga_frames_synced_by(machine.now()) - first, 10);
}

}  // namespace
