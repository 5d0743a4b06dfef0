// The BIOS keyboard buffer and the console's key calls.

#include <gtest/gtest.h>

#include "orbilo/dos.h"
#include "machine_fixture.h"

namespace {

using Keys = MachineTest;

TEST_F(Keys, TheBufferHoldsFifteenKeysAndDropsTheRest)
{
    // The 17 pushes are 'a' to 'q'. The loop below reads back 'a' to 'o', so the two counted as
    // dropped are the newest, 'p' and 'q', and the keys already queued keep their order.
    for (int i = 0; i < 17; ++i)
        machine.keyboard().push({static_cast<std::uint8_t>('a' + i), 0});
    EXPECT_EQ(machine.keyboard().size(), 15u);
    EXPECT_EQ(machine.keyboard().dropped(), 2u);
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(kbhit());
        EXPECT_EQ(getch(), 'a' + i);
    }
    EXPECT_FALSE(kbhit());
}

TEST_F(Keys, KeysWithoutAsciiComeAsZeroThenTheScanCode)
{
    machine.keyboard().push({0, pc::ScanUp});
    machine.keyboard().push({27, pc::ScanEscape});
    // One such key takes two reads: after the 0, kbhit still reports a key, and the next read
    // gives 72 (0x48). Escape has an ASCII code, so it takes one read.
    EXPECT_EQ(getch(), 0);
    EXPECT_TRUE(kbhit());
    EXPECT_EQ(getch(), 72);
    EXPECT_EQ(getch(), 27);
}

TEST_F(Keys, ScriptedKeysArriveAtTheirTime)
{
    machine.schedule_key(pc::ns_from_ms(250), {'x', 0x2D});
    EXPECT_FALSE(kbhit());
    EXPECT_EQ(getch(), 'x');  // waits on virtual time until the key comes
    EXPECT_GE(machine.now(), pc::ns_from_ms(250));
    EXPECT_LT(machine.now(), pc::ns_from_ms(252));
}

TEST_F(Keys, WaitingForAKeyThatNeverComesStopsTheRun)
{
    EXPECT_THROW(getch(), pc::MachineStopped);
    // The loop body is empty, so the exception has to come out of kbhit itself.
    EXPECT_THROW(
        {
            while (!kbhit()) {
            }
        },
        pc::MachineStopped);
}

TEST_F(Keys, DelayWaitsAtLeastItsMilliseconds)
{
    const pc::Nanoseconds start = machine.now();
    delay(10);
    EXPECT_EQ(machine.now() - start, pc::ns_from_ms(10));
}

}  // namespace
