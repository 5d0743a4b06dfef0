// The greetings dot scroller (stage 4). The text is typed into the top rows in palette register 2,
// which is made all but black, and read back a window of 61 x 8 pixels a frame: each pixel becomes
// a 3 x 3 dot five pixels from the next, on a field bent by two standing sine waves. The window
// moves one column a frame, so the text flows leftward through the field.

#include <cmath>

#include "orbilo.h"

namespace orbilo {

std::int16_t ymax, y1, x1, l1, l2, del, c1, c2a, c2b, c4, sxp, sx, cc, syp, sy;

// Forty characters are typed of each; the fifth line keeps one space more than it needs.
const char greeting_lines[6][42] = {
    "     Greetings go to these people:      ",
    "       Kelvo!, Rumil, Dusk, Garnix      ",
    "      Biloq, Malvit, Ostrak, Fint       ",
    "       Nightjar, Quorbell, Ulvenrod     ",
    "       Notwin, Wavely, Bexmoor           ",
    " Tulvin, Horngel......                  ",
};

// The two standing waves that bend the field, worked out once. The dot loop steps their phases
// by 2 and 1 degrees from 0 every frame, so each frame asks for the same 488 values of each;
// a phase outside the tables is worked out as it comes.
#define WAVE_DOTS (61 * 8)
static std::int16_t wave_y[2 * WAVE_DOTS + 1], wave_x[WAVE_DOTS + 1];

static std::int16_t Wave_Y(std::int16_t phase)
{
    return static_cast<std::int16_t>(std::sin(phase * 3.141592 / 180.0) * 17.0);
}

static std::int16_t Wave_X(std::int16_t phase)
{
    return static_cast<std::int16_t>(std::sin(phase * 3.141592 / 180.0) * 7.0);
}

static void Make_Waves(void)
{
    for (std::int16_t p = 0; p <= 2 * WAVE_DOTS; p++)
        wave_y[p] = Wave_Y(p);
    for (std::int16_t p = 0; p <= WAVE_DOTS; p++)
        wave_x[p] = Wave_X(p);
}

// The frame after which each of lines 1 to 5 replaces the one before.
static const std::int16_t line_after[5] = {300, 630, 950, 1270, 1540};

void PS(std::int16_t x, std::int16_t y, const char* word, std::int16_t n, std::int16_t color, std::int16_t del)
{
    for (std::int16_t i = 0; i < n; i++) {
        Print_Char(x, y, word[i], color, 1);
        x = static_cast<std::int16_t>(x + 9);
        Time_Delay(del);
    }
}

// The eight pixels around a dot's centre, in the order they are drawn.
static inline void Draw_Rim(std::int16_t X, std::int16_t Y, std::int16_t color)
{
    Write_Pixel(static_cast<std::int16_t>(X - 1), static_cast<std::int16_t>(Y + 1), color, 0);
    Write_Pixel(X, static_cast<std::int16_t>(Y + 1), color, 0);
    Write_Pixel(static_cast<std::int16_t>(X + 1), static_cast<std::int16_t>(Y + 1), color, 0);
    Write_Pixel(static_cast<std::int16_t>(X - 1), static_cast<std::int16_t>(Y - 1), color, 0);
    Write_Pixel(X, static_cast<std::int16_t>(Y - 1), color, 0);
    Write_Pixel(static_cast<std::int16_t>(X + 1), static_cast<std::int16_t>(Y - 1), color, 0);
    Write_Pixel(static_cast<std::int16_t>(X + 1), Y, color, 0);
    Write_Pixel(static_cast<std::int16_t>(X - 1), Y, color, 0);
}

void Play_Greetings(scene_state_ptr s)
{
    SGM(0x13);
    Make_Waves();
    ymax = 50;
    y1 = 50;
    x1 = 0;
    l1 = 0;
    l2 = 0;
    del = 23;
    c1 = 0;
    c2a = 9;
    c2b = 1;
    c4 = 0;
    s->x = 0;
    s->y = 0;

    // The hidden text's colour: next to black, so only the dots show it.
    s->color.red = 0;
    s->color.green = 0;
    s->color.blue = 1;
    Write_Color_Reg(2, &s->color);
    PS(0, 0, greeting_lines[0], 40, 2, 0);
    s->chk = 0;

    for (;;) {
        if (Poll_Escape(s))
            return;
        s->chk++;
        for (int k = 1; k <= 5; k++) {
            if (s->chk > line_after[k - 1]) {
                for (s->i1 = 0; s->i1 <= 8; s->i1++)
                    Line_H(0, 319, s->i1, 0);
                PS(0, 0, greeting_lines[k], 40, 2, 0);
            }
        }
        if (s->chk == 1850)
            return;
        delay(static_cast<unsigned>(del));

        for (l1 = s->x; l1 < s->x + 61; l1++) {
            x1 = static_cast<std::int16_t>(x1 + 5);
            for (l2 = s->y; l2 < s->y + 8; l2++) {
                syp = static_cast<std::int16_t>(syp + 2);
                sxp = static_cast<std::int16_t>(sxp + 1);
                sy = syp >= 0 && syp <= 2 * WAVE_DOTS ? wave_y[syp] : Wave_Y(syp);
                sx = sxp >= 0 && sxp <= WAVE_DOTS ? wave_x[sxp] : Wave_X(sxp);
                y1 = static_cast<std::int16_t>(y1 + 5);
                const std::int16_t X = static_cast<std::int16_t>(x1 + sx);
                const std::int16_t Y = static_cast<std::int16_t>(y1 + sy);
                // Erase what the last frame drew here.
                Write_Pixel(X, Y, c1, 0);
                Draw_Rim(X, Y, c1);
                Write_Pixel(X, Y, c4, 0);
                // Past column 319 this reads the start of the next row.
                cc = Read_Pixel(l1, l2, 0);
                if (cc != 0) {
                    Write_Pixel(X, Y, c2a, 0);
                    Draw_Rim(X, Y, c2b);
                }
            }
            y1 = ymax;
        }
        x1 = 0;
        s->x++;
        if (s->x == 320) {
            s->y = 0;
            s->x = 0;
        }
        syp = 0;
        sxp = 0;
    }
}

}  // namespace orbilo
