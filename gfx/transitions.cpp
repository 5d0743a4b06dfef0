// Screen transitions: palette fades toward black or to white, paced by the tick; wipes to index
// 0 by columns or rows, paced by the retrace; a dissolve to index 0 at random places.

#include "orbilo/libs.h"

void Screen_Transition(std::int16_t effect)
{
    RGB_color color;
    std::int16_t pal_reg;
    std::int32_t index;  // the dissolve counts past 65,535

    switch (effect) {
    case TRANSITION_FADE_BLACK:
        // Registers 0 and 255 keep their colours.
        for (index = 0; index < 20; index++) {
            for (pal_reg = 1; pal_reg <= 254; pal_reg++) {
                Read_Color_Reg(pal_reg, &color);
                color.red = color.red > 4 ? static_cast<unsigned char>(color.red - 3) : 0;
                color.green = color.green > 4 ? static_cast<unsigned char>(color.green - 3) : 0;
                color.blue = color.blue > 4 ? static_cast<unsigned char>(color.blue - 3) : 0;
                Write_Color_Reg(pal_reg, &color);
            }
            Time_Delay(1);
        }
        break;

    case TRANSITION_FADE_WHITE:
        // Register 255 keeps its colour.
        for (index = 0; index < 20; index++) {
            for (pal_reg = 0; pal_reg <= 254; pal_reg++) {
                Read_Color_Reg(pal_reg, &color);
                color.red = color.red + 4 > 63 ? 63 : static_cast<unsigned char>(color.red + 4);
                color.green = color.green + 4 > 63 ? 63 : static_cast<unsigned char>(color.green + 4);
                color.blue = color.blue + 4 > 63 ? 63 : static_cast<unsigned char>(color.blue + 4);
                Write_Color_Reg(pal_reg, &color);
            }
            Time_Delay(1);
        }
        break;

    case TRANSITION_WIPE_COLUMNS:
        for (index = 0; index < 160; index += 2) {
            Wait_For_Vertical_Retrace();
            const std::int16_t i = static_cast<std::int16_t>(index);
            Line_V(0, 199, static_cast<std::int16_t>(319 - i), 0);
            Line_V(0, 199, i, 0);
            Line_V(0, 199, static_cast<std::int16_t>(319 - (i + 1)), 0);
            Line_V(0, 199, static_cast<std::int16_t>(i + 1), 0);
        }
        break;

    case TRANSITION_WIPE_ROWS:
        for (index = 0; index < 100; index += 2) {
            Wait_For_Vertical_Retrace();
            const std::int16_t i = static_cast<std::int16_t>(index);
            Line_H(0, 319, static_cast<std::int16_t>(199 - i), 0);
            Line_H(0, 319, i, 0);
            Line_H(0, 319, static_cast<std::int16_t>(199 - (i + 1)), 0);
            Line_H(0, 319, static_cast<std::int16_t>(i + 1), 0);
        }
        break;

    case TRANSITION_DISSOLVE:
        // The generator is never seeded here: the same state gives the same pattern. It is the
        // DOS C library's, not the host's, so the pattern is the same on every host.
        for (index = 0; index <= 1000000; index++) {
            const std::int16_t y = static_cast<std::int16_t>(dos_rand() % 200);  // the row is drawn first
            const std::int16_t x = static_cast<std::int16_t>(dos_rand() % 320);
            Write_Pixel(x, y, 0, 0);
        }
        break;

    default:
        // Code 2 and every other value: no effect.
        break;
    }
}
