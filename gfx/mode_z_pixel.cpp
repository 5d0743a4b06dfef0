// The mode Z pixel write: the Map Mask picks the plane, the store goes to byte y x 80 + x / 4.

#include "mode_z_registers.h"
#include "orbilo/libs.h"

void Write_Pixel_Z(std::int16_t x, std::int16_t y, std::int16_t color)
{
    // One 16-bit OUT: the Map Mask's index in the low byte, the pixel's plane bit in the high byte.
    outpw(SEQUENCER_INDEX, static_cast<std::uint16_t>(((1u << (x & 3)) << 8) | SEQ_MAP_MASK));
    const std::uint16_t row = static_cast<std::uint16_t>(y);
    video_buffer[static_cast<std::uint16_t>((row << 6) + (row << 4) + static_cast<std::uint16_t>(x >> 2))] =
        static_cast<unsigned char>(color);
}
