// The demo driver: the order of the stages, the ESC test points, the flashes and the shut-down.

#include <gtest/gtest.h>

#include "demo_screens.h"
#include "machine_fixture.h"
#include "orbilo.h"

namespace {

struct Driver : MachineTest {
    Driver() { machine.add_frame_listener(&watch); }
    void play()
    {
        orbilo::main();
        machine.remove_frame_listener(&watch);
    }
    FlashWatch watch;
};

TEST_F(Driver, EndsWithTheTwoClosingLinesOnAClearedTextScreen)
{
    play();
    expect_closing_screen(machine);
    EXPECT_EQ(watch.flashes(), 2);  // after the ellipse, and at the shut-down
}

TEST_F(Driver, EscapeAfterTheEllipseSkipsEverythingButTheShutDown)
{
    machine.keyboard().push({27, pc::ScanEscape});
    play();
    EXPECT_EQ(watch.flashes(), 1);
    EXPECT_TRUE(machine.keyboard().empty());
    EXPECT_EQ(machine.console().screen_row(1), "Power to the Gorurnment???");
}

TEST_F(Driver, AnotherKeyIsDroppedAndTheNextWaitingKeyIsReadAtTheNextTestPoint)
{
    // 'a' is read after the ellipse and dropped; ESC waits for the test point after the tunnel.
    machine.keyboard().push({'a', 0x1E});
    machine.keyboard().push({27, pc::ScanEscape});
    play();
    EXPECT_EQ(watch.flashes(), 2);
    EXPECT_TRUE(machine.keyboard().empty());
}

TEST_F(Driver, DrawRecOutlinesWithCornersInAnyOrder)
{
    SGM(0x13);
    orbilo::Draw_Rec(20, 15, 10, 5, 3);
    int set = 0;
    for (std::uint32_t i = 0; i < 64000; ++i)
        set += window(static_cast<std::uint16_t>(i)) == 3;
    EXPECT_EQ(set, 2 * 11 + 2 * 9);
    EXPECT_EQ(window(5 * 320 + 10), 3);
    EXPECT_EQ(window(15 * 320 + 20), 3);
    EXPECT_EQ(window(10 * 320 + 15), 0);
}

}  // namespace
