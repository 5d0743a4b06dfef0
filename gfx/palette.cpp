// The DAC colour registers, one at a time and by ranges.

#include "orbilo/libs.h"

void Write_Color_Reg(std::int16_t index, RGB_color_ptr color)
{
    outp(0x3C8, static_cast<std::uint8_t>(index));
    outp(0x3C9, color->red);
    outp(0x3C9, color->green);
    outp(0x3C9, color->blue);
}

RGB_color_ptr Read_Color_Reg(std::int16_t index, RGB_color_ptr color)
{
    outp(0x3C7, static_cast<std::uint8_t>(index));
    color->red = inp(0x3C9);
    color->green = inp(0x3C9);
    color->blue = inp(0x3C9);
    return color;
}

// A record holds registers 0 to 255 only: registers of a range outside it are skipped, so a bad
// range can never write past the record.
void Read_Palette(std::int16_t start_reg, std::int16_t end_reg, RGB_palette_ptr the_palette)
{
    RGB_color color;
    for (std::int32_t index = start_reg; index <= end_reg; ++index) {
        if (index < 0 || index > 255)
            continue;
        Read_Color_Reg(static_cast<std::int16_t>(index), &color);
        the_palette->colors[index] = color;
    }
    the_palette->start_reg = start_reg;
    the_palette->end_reg = end_reg;
}

void Write_Palette(std::int16_t start_reg, std::int16_t end_reg, RGB_palette_ptr the_palette)
{
    for (std::int32_t index = start_reg; index <= end_reg; ++index) {
        if (index < 0 || index > 255)
            continue;
        Write_Color_Reg(static_cast<std::int16_t>(index), &the_palette->colors[index]);
    }
}
