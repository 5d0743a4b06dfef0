// Text in the BIOS ROM's 8 x 8 font, straight into display memory.

#include <cstring>

#include "buffer_rows.h"
#include "glyph.h"
#include "orbilo/libs.h"

far_ptr<unsigned char> rom_char_set = MK_FP<unsigned char>(0xF000, 0xFA6E);

void Draw_Glyph(far_ptr<unsigned char> buffer, std::int16_t xc, std::int16_t yc, char c, std::int16_t color,
                std::int16_t transparent)
{
    // The code is signed: codes 128 to 255 index the ROM below the table.
    far_ptr<unsigned char> work_char = rom_char_set + static_cast<std::int16_t>(static_cast<signed char>(c) * 8);
    std::uint16_t offset = Row_Offset(xc, yc);

    for (int y = 0; y < 8; y++) {
        // One read of the ROM a row: the bits are the same for all eight pixels.
        const unsigned char row = *work_char;
        if (transparent) {
            // Only the set bits draw: the row is done at its last one (a blank row at once).
            std::uint16_t at = offset;
            for (unsigned char bits = row; bits != 0; bits = static_cast<unsigned char>(bits << 1), at++)
                if (bits & 0x80)
                    buffer[at] = static_cast<unsigned char>(color);
        } else {
            unsigned char bit_mask = 0x80;
            for (int x = 0; x < 8; x++) {
                buffer[static_cast<std::uint16_t>(offset + x)] =
                    static_cast<unsigned char>((row & bit_mask) ? color : 0);
                bit_mask = static_cast<unsigned char>(bit_mask >> 1);
            }
        }
        offset = static_cast<std::uint16_t>(offset + 320);
        work_char++;
    }
}

void Print_Char(std::int16_t xc, std::int16_t yc, char c, std::int16_t color, std::int16_t transparent)
{
    Draw_Glyph(video_buffer, xc, yc, c, color, transparent);
}

void Print_String(std::int16_t x, std::int16_t y, std::int16_t color, const char* string, std::int16_t transparent)
{
    const std::int16_t length = static_cast<std::int16_t>(std::strlen(string));
    for (std::int16_t index = 0; index < length; index++)
        Print_Char(static_cast<std::int16_t>(x + (index << 3)), y, string[index], color, transparent);
}
