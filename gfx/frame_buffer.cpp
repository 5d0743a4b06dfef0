// Mode 13h frame buffer and pixel primitives: the pointer to screen memory, the BIOS mode set,
// pixels, lines, rectangles, the screen fill and the wait for the vertical retrace.

#include "buffer_rows.h"
#include "orbilo/libs.h"

far_ptr<unsigned char> video_buffer = MK_FP<unsigned char>(0xA000, 0x0000);

void SGM(std::int16_t mode)
{
    REGS regs;
    regs.h.ah = 0x00;
    regs.h.al = static_cast<std::uint8_t>(mode);
    int86(0x10, &regs, &regs);
}

void Line_H(std::int16_t x1, std::int16_t x2, std::int16_t y, std::int16_t color)
{
    if (x1 > x2) {
        const std::int16_t temp = x1;
        x1 = x2;
        x2 = temp;
    }
    _fmemset(video_buffer + Row_Offset(x1, y), static_cast<unsigned char>(color),
             static_cast<std::uint16_t>(x2 - x1 + 1));
}

void Line_V(std::int16_t y1, std::int16_t y2, std::int16_t x, std::int16_t color)
{
    if (y1 > y2) {
        const std::int16_t temp = y1;
        y1 = y2;
        y2 = temp;
    }
    std::uint16_t offset = Row_Offset(x, y1);
    for (std::uint16_t count = static_cast<std::uint16_t>(y2 - y1 + 1); count > 0; --count) {
        video_buffer[offset] = static_cast<unsigned char>(color);
        offset = static_cast<std::uint16_t>(offset + 320);
    }
}

void Draw_Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t color)
{
    const std::int16_t width = static_cast<std::int16_t>(x2 + 1 - x1);
    // A negative width (x2 below x1 - 1) draws nothing, like an empty one.
    if (width <= 0)
        return;
    std::uint16_t offset = Row_Offset(x1, y1);
    for (std::int16_t row = y1; row <= y2; ++row) {
        _fmemset(video_buffer + offset, static_cast<unsigned char>(color), static_cast<std::uint16_t>(width));
        offset = static_cast<std::uint16_t>(offset + 320);
        if (row == INT16_MAX)
            break;
    }
}

void Fill_Screen(std::int16_t color)
{
    const std::uint16_t byte = static_cast<unsigned char>(color);
    rep_stosw(video_buffer, static_cast<std::uint16_t>((byte << 8) | byte), 32000);
}

void Wait_For_Vertical_Retrace(void)
{
    // Let a retrace that is under way pass, then return at the start of the next one.
    while (inp(0x3DA) & 0x08) {
    }
    while (!(inp(0x3DA) & 0x08)) {
    }
}
