// The demo driver: the order of the stages, the ESC test points, the flashes and the shut-down.

#include <gtest/gtest.h>

#include <algorithm>

#include "machine_fixture.h"
#include "orbilo.h"

namespace {

// Counts the flashes by the frames whose picture is all palette index 31: a flash shows for
// 100 ms, which is 7 or 8 frames at 70.086 Hz, even when two flashes follow each other at once.
struct FlashCounter : pc::FrameListener {
    void on_frame(const pc::Machine& machine, std::int64_t, pc::Nanoseconds) override
    {
        const pc::Picture picture = machine.scan_out();
        if (picture.indexed() &&
            std::all_of(picture.indexes.begin(), picture.indexes.end(), [](std::uint8_t i) { return i == 31; }))
            ++white_frames;
    }
    int flashes() const { return white_frames / 7; }
    int white_frames = 0;
};

struct Driver : MachineTest {
    Driver() { machine.add_frame_listener(&counter); }
    void play()
    {
        orbilo::main();
        machine.remove_frame_listener(&counter);
    }
    FlashCounter counter;
};

TEST_F(Driver, EndsWithTheTwoClosingLinesOnAClearedTextScreen)
{
    play();
    EXPECT_EQ(machine.console().transcript(),
              "\nPower to the Gorurnment???\n\nExtra Greetings to the people who made the HSC songs!!!\n\n");
    const pc::Console& console = machine.console();
    EXPECT_EQ(console.screen_row(0), "");
    EXPECT_EQ(console.screen_row(1), "Power to the Gorurnment???");
    EXPECT_EQ(console.screen_row(2), "");
    EXPECT_EQ(console.screen_row(3), "Extra Greetings to the people who made the HSC songs!!!");
    for (int row = 4; row < 25; ++row)
        EXPECT_EQ(console.screen_row(row), "") << row;
    EXPECT_EQ(console.cursor_row(), 5);
    EXPECT_EQ(console.cursor_column(), 0);
    EXPECT_EQ(machine.scan_out().kind, pc::PictureKind::text_80x25);
    EXPECT_EQ(counter.flashes(), 2);  // after the ellipse, and at the shut-down
}

TEST_F(Driver, EscapeAfterTheEllipseSkipsEverythingButTheShutDown)
{
    machine.keyboard().push({27, pc::ScanEscape});
    play();
    EXPECT_EQ(counter.flashes(), 1);
    EXPECT_TRUE(machine.keyboard().empty());
    EXPECT_EQ(machine.console().screen_row(1), "Power to the Gorurnment???");
}

TEST_F(Driver, AnotherKeyIsDroppedAndTheNextWaitingKeyIsReadAtTheNextTestPoint)
{
    // 'a' is read after the ellipse and dropped; ESC waits for the test point after the tunnel.
    machine.keyboard().push({'a', 0x1E});
    machine.keyboard().push({27, pc::ScanEscape});
    play();
    EXPECT_EQ(counter.flashes(), 2);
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
