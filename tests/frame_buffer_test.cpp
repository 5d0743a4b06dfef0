// Mode 13h pixels, lines, rectangles, the screen fill and the retrace wait.

#include <gtest/gtest.h>

#include <vector>

#include "orbilo/libs.h"
#include "machine_fixture.h"
#include "vga/vga_timing.h"

namespace {

struct FrameBuffer : MachineTest {
    FrameBuffer() { SGM(0x13); }
};

TEST_F(FrameBuffer, PixelOffsetsWrapWithinTheWindow)
{
    // The offset is (y x 320 + x) modulo 65,536. Row -1 gives -320, which is 65,216; row 300 with
    // x = 100 gives 96,100 - 65,536 = 30,564.
    struct Case {
        const char* what;
        std::int16_t x, y;
        // With 1 the coordinates count from the screen centre, so (0, 0) is 100 x 320 + 160 =
        // 32,160.
        signed char tst;
        std::uint16_t offset;
    };
    const Case cases[] = {
        {"top left", 0, 0, 0, 0},
        {"bottom right", 319, 199, 0, 63999},
        {"centre-relative origin", 0, 0, 1, 32160},
        {"negative x runs into the row above", -10, 5, 0, 1590},
        {"row -1 lands in the hidden bytes", 0, -1, 0, 65216},
        {"row 300 wraps to 96,100 mod 65,536", 100, 300, 0, 30564},
        {"x past 319 runs into the next row", 330, 0, 0, 330},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fill_Screen(0);
        Write_Pixel(c.x, c.y, 0x57, c.tst);
        EXPECT_EQ(window(c.offset), 0x57);
        EXPECT_EQ(Read_Pixel(c.x, c.y, c.tst), 0x57);
    }
}

TEST_F(FrameBuffer, StoresTheLowByteAndReadsUnsigned)
{
    Write_Pixel(3, 4, 0x1FF, 0);
    EXPECT_EQ(window(4 * 320 + 3), 0xFF);
    // A byte read as signed would come back as -1.
    EXPECT_EQ(Read_Pixel(3, 4, 0), 255);
}

TEST_F(FrameBuffer, LinesOrderTheirEnds)
{
    // Both ends belong to the line, so 5 to 10 is six pixels whichever end is given first.
    struct Case {
        const char* what;
        std::int16_t a, b;
        int first, count;
    };
    const Case cases[] = {{"ends given high to low", 10, 5, 5, 6}, {"ends given low to high", 5, 10, 5, 6},
                          {"one pixel", 7, 7, 7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fill_Screen(0);
        // The two lines never meet: the row line stays in columns 5 to 10, the column line in rows
        // 5 to 10. Each loop can therefore expect zeros everywhere else on its own row or column.
        Line_H(c.a, c.b, 20, 9);
        Line_V(c.a, c.b, 200, 11);
        for (int i = 0; i < 320; ++i)
            EXPECT_EQ(window(static_cast<std::uint16_t>(20 * 320 + i)), (i >= c.first && i < c.first + c.count) ? 9 : 0) << i;
        for (int row = 0; row < 200; ++row)
            EXPECT_EQ(window(static_cast<std::uint16_t>(row * 320 + 200)),
                      (row >= c.first && row < c.first + c.count) ? 11 : 0)
                << row;
    }
}

TEST_F(FrameBuffer, RectanglesAndTheOutline)
{
    // Both corners are included: columns 10 to 12 on rows 20 and 21 make six pixels.
    Draw_Rectangle(10, 20, 12, 21, 5);
    int set = 0;
    for (std::uint32_t i = 0; i < 64000; ++i)
        set += window(static_cast<std::uint16_t>(i)) == 5;
    EXPECT_EQ(set, 6);
    EXPECT_EQ(window(20 * 320 + 10), 5);
    EXPECT_EQ(window(21 * 320 + 12), 5);

    Fill_Screen(0);
    Draw_Rectangle(10, 20, 12, 19, 5);  // y2 < y1
    Draw_Rectangle(10, 20, 9, 21, 5);   // x2 = x1 - 1
    // The width is 2 - 10 + 1 = -7. Taken as an unsigned 16-bit count it would be 65,529 and fill
    // nearly the whole window, so the loop below also looks at the hidden bytes.
    Draw_Rectangle(10, 20, 2, 21, 5);   // a negative width draws nothing too
    for (std::uint32_t i = 0; i < 65536; ++i)
        ASSERT_EQ(window(static_cast<std::uint16_t>(i)), 0) << i;
}

// Block fills and the column's stores run on through the window's last byte to its first: each
// case against a plain model of the window that sets its pixels one by one at (y x 320 + x)
// modulo 65,536.
TEST_F(FrameBuffer, LinesAndRectanglesWrapAtTheEndOfTheWindow)
{
    // In the first case row 204 from column 250 starts at 204 x 320 + 250 = 65,530. Six pixels fit
    // before the window's end and the other fifteen go to bytes 0 to 14.
    struct Case {
        const char* what;
        void (*draw)();
        std::int16_t x1, y1, x2, y2;  // the pixels the model sets, both corners included
    };
    const Case cases[] = {
        {"Line_H from 65,530 to 14", [] { Line_H(270, 250, 204, 0x3C); }, 250, 204, 270, 204},
        {"Line_V from row 200 to 210", [] { Line_V(210, 200, 100, 0x3C); }, 100, 200, 100, 210},
        {"Line_V from row -3 to 2", [] { Line_V(-3, 2, 5, 0x3C); }, 5, -3, 5, 2},
        {"Draw_Rectangle over rows 203 to 205", [] { Draw_Rectangle(250, 203, 270, 205, 0x3C); }, 250, 203, 270, 205},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written straight to memory because Fill_Screen stops at byte 64,000 and would leave the
        // hidden bytes as the previous case left them.
        for (std::uint32_t i = 0; i < 0x10000; ++i)
            machine.memory().write8(0xA0000 + i, 0x11);
        std::vector<std::uint8_t> model(0x10000, 0x11);
        // The model's corners are already in rising order, while the calls may give theirs
        // reversed. The cast does the wrapping, for negative rows too: row -3, column 5 is -955,
        // which becomes 64,581.
        for (int y = c.y1; y <= c.y2; ++y)
            for (int x = c.x1; x <= c.x2; ++x)
                model[static_cast<std::uint16_t>(y * 320 + x)] = 0x3C;
        c.draw();
        // Comparing the whole window catches stray stores as well as missing ones.
        EXPECT_EQ(window_bytes(), model);
    }
}

TEST_F(FrameBuffer, FillScreenLeavesTheHiddenBytes)
{
    // Marks the 1,536 bytes between the shown screen and the end of the window, to show that the
    // fill stops at 64,000.
    for (std::uint32_t i = 64000; i < 65536; ++i)
        machine.memory().write8(0xA0000 + i, 0x42);
    Fill_Screen(0x1234);
    for (std::uint32_t i = 0; i < 64000; ++i)
        ASSERT_EQ(window(static_cast<std::uint16_t>(i)), 0x34) << i;
    for (std::uint32_t i = 64000; i < 65536; ++i)
        ASSERT_EQ(window(static_cast<std::uint16_t>(i)), 0x42) << i;
}

TEST_F(FrameBuffer, RetraceWaitReturnsAtTheStartOfTheNextRetrace)
{
    // Start inside a retrace: the wait must let it pass and return at the start of the next one.
    machine.wait_until(pc::vga_sync_start_of_frame(3) + pc::ns_from_us(10));
    // Confirms the starting point. Outside a retrace, a wait that merely looked for the retrace
    // bit would pass as well.
    ASSERT_TRUE(pc::vga_input_status_at(machine.now()) & pc::StatusVerticalRetrace);
    Wait_For_Vertical_Retrace();
    const pc::Nanoseconds next = pc::vga_sync_start_of_frame(4);
    // A wait that returned in the retrace already running would end a whole frame too early. The
    // upper limit of 5 microseconds allows for the time that polling takes.
    EXPECT_GE(machine.now(), next);
    EXPECT_LT(machine.now(), next + pc::ns_from_us(5));
    EXPECT_TRUE(pc::vga_input_status_at(machine.now()) & pc::StatusVerticalRetrace);
}

TEST_F(FrameBuffer, ModeSetClearsTheWindowAndLoadsTheDefaultPalette)
{
    Fill_Screen(7);
    pc::DacColor odd{1, 2, 3};
    // Selects palette entry 1; the three data writes that follow must come in the order red,
    // green, blue.
    outp(0x3C8, 1);
    outp(0x3C9, odd.red), outp(0x3C9, odd.green), outp(0x3C9, odd.blue);
    SGM(0x13);
    // A sample is enough here. The step of 97 has no factor in common with the row length of 320,
    // so the samples move through different columns.
    for (std::uint32_t i = 0; i < 64000; i += 97)
        ASSERT_EQ(window(static_cast<std::uint16_t>(i)), 0);
    // Differs from the 1, 2, 3 loaded above, so the mode set must have replaced the entry.
    EXPECT_EQ(machine.vga().dac().colors()[1], (pc::DacColor{0, 0, 42}));
    EXPECT_EQ(machine.scan_out().kind, pc::PictureKind::mode_13h);
}

}  // namespace
