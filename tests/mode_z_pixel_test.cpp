// The mode Z pixel write: the Map Mask picks the plane, the byte is y x 80 + x / 4.

#include "library_fixture.h"

namespace {

struct ModeZPixelTest : LibraryTest {
    ModeZPixelTest()
    {
        SGM(0x13);
        // Unchained: chain-4 off, odd/even off, as the mode Z set leaves the sequencer.
        outp(0x3C4, 0x04);
        outp(0x3C5, 0x06);
    }
};

struct PixelZCase {
    const char* what;
    std::int16_t x, y, color;
    std::uint16_t page;
    unsigned plane;
    std::uint16_t offset;
};

TEST_F(ModeZPixelTest, StoresOnlyIntoThePixelsPlane)
{
    const PixelZCase cases[] = {
        {"origin", 0, 0, 5, 0x0000, 0, 0},
        {"second column", 1, 0, 6, 0x0000, 1, 0},
        {"fourth column", 3, 0, 7, 0x0000, 3, 0},
        {"fifth column, next byte", 4, 0, 8, 0x0000, 0, 1},
        {"last pixel of a 400-row page", 319, 399, 9, 0x0000, 3, 31999},
        {"low byte of the colour", 2, 1, 0x1234, 0x0000, 2, 80},
        {"page 1", 0, 0, 10, 0x8000, 0, 0x8000},
    };
    for (const PixelZCase& c : cases) {
        SCOPED_TRACE(c.what);
        outpw(0x3C4, 0x0F02);  // clear the four planes at the offset first
        MK_FP<unsigned char>(0xA000, c.offset)[0] = 0;
        video_buffer = MK_FP<unsigned char>(0xA000, c.page);
        Write_Pixel_Z(c.x, c.y, c.color);
        EXPECT_EQ(machine.vga().sequencer()[0x02], 1u << c.plane);
        for (unsigned plane = 0; plane < 4; ++plane)
            EXPECT_EQ(machine.vga().plane_byte(plane, c.offset), plane == c.plane ? (c.color & 0xFF) : 0) << plane;
    }
}

}  // namespace
