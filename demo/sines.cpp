// The sine curves with palette fades (stage 3): the palette goes black and comes back as blue
// waves, three wave curves pile up on the screen while they flatten and grow again mirrored,
// the palette blinks black once more, a wandering tunnel of black rings punches holes into the
// picture, and the palette fades toward black.

#include "orbilo.h"

namespace orbilo {

// One wave of 360 dots, one a degree. x and y are the routine's working storage, whatever is
// passed in them; xp2 is not read. The left half (angles 0 to 179) is stored at column x - xp1,
// which the 16-bit offset arithmetic turns into column x - xp1 + 320 of the row above; the right
// half at x + xp1. The colour runs on by one a dot and, past 256, starts again at 2.
void Sines(std::int16_t x, std::int16_t y, std::int16_t xp1, std::int16_t, std::int16_t rad, float delta1,
           std::int16_t color)
{
    std::int16_t i = 0;
    std::int16_t angel = 0;
    while (i != 360) {
        if (angel < 180) {
            x = To_Int(-rad * degrees.cosine[angel]);
            y = To_Int(-rad * degrees.sine[angel] * delta1);
            Write_Pixel(static_cast<std::int16_t>(x - xp1), static_cast<std::int16_t>(y + 100), color, 0);
        } else {
            x = To_Int(rad * degrees.cosine[angel]);
            y = To_Int(-rad * degrees.sine[angel] * delta1);
            Write_Pixel(static_cast<std::int16_t>(x + xp1), static_cast<std::int16_t>(y + 100), color, 0);
        }
        if (color != 0) {
            if (color < 256)
                color++;
            else
                color = 2;
        }
        i++;
        angel++;
    }
}

// The three waves of a frame. The second three calls write the same dots in the same colours
// again; they are kept, as they set how long a frame takes to draw.
void Draw_Sine(float delta1, float delta2, float delta3)
{
    Sines(0, 0, 240, 92, 75, delta1, 1);
    Sines(0, 0, 240, 92, 75, delta2, 1);
    Sines(0, 0, 240, 92, 75, delta3, 1);
    Sines(0, 0, 240, 92, 75, delta1, 1);
    Sines(0, 0, 240, 92, 75, delta2, 1);
    Sines(0, 0, 240, 92, 75, delta3, 1);
}

// Counts color down toward black while writing it to every register, twice: whatever color
// starts at, the second pass writes black throughout.
void Blacken_Palette(scene_state_ptr s)
{
    for (s->i1 = 0; s->i1 < 2; s->i1++) {
        for (s->index = 0; s->index < 256; s->index++) {
            if (s->color.red != 0)
                s->color.red--;
            if (s->color.green != 0)
                s->color.green--;
            if (s->color.blue != 0)
                s->color.blue--;
            Write_Color_Reg(s->index, &s->color);
        }
    }
}

// From color = black: blue ramps up, down, up, down and up again over the 256 registers (peaks
// of 63 at registers 62 and 186), red and green stay 0.
void Set_Blue_Palette(scene_state_ptr s)
{
    s->index = 0;
    while (s->index < 63) {
        s->color.blue++;
        Write_Color_Reg(s->index, &s->color);
        s->index++;
    }
    while (s->index < 125) {
        s->color.blue--;
        Write_Color_Reg(s->index, &s->color);
        s->index++;
    }
    while (s->index < 187) {
        s->color.blue++;
        Write_Color_Reg(s->index, &s->color);
        s->index++;
    }
    while (s->index < 249) {
        s->color.blue--;
        Write_Color_Reg(s->index, &s->color);
        s->index++;
    }
    while (s->index < 256) {
        s->color.blue++;
        Write_Color_Reg(s->index, &s->color);
        s->index++;
    }
}

// Returns true when ESC was read during the sine frames, which skips the rest of the stage.
// color enters as the scene state starts it, black: the first sweep then writes black throughout.
bool Play_Sines(scene_state_ptr s)
{
    Blacken_Palette(s);
    Set_Blue_Palette(s);

    while (s->i3 != 1050) {
        if (s->i1 < 251) {
            // The factors are floats; each step is taken in double and stored back.
            s->rad1 = static_cast<float>(s->rad1 - 0.01);
            s->rad2 = static_cast<float>(s->rad2 - 0.01);
            s->rad3 = static_cast<float>(s->rad3 - 0.01);
            Draw_Sine(s->rad1, s->rad2, s->rad3);
            s->i1++;
            delay(8);
        } else {
            s->rad1 = static_cast<float>(s->rad1 + 0.01);
            s->rad2 = static_cast<float>(s->rad2 + 0.01);
            s->rad3 = static_cast<float>(s->rad3 + 0.01);
            Draw_Sine(s->rad1, s->rad2, s->rad3);
            s->i2++;
            if (s->i2 < 249)
                s->i1 = 0;
            delay(8);
        }
        s->i3++;
        if (s->i3 >= 1000)
            delay(static_cast<std::uint32_t>(s->i3 - 1000));
        if (Poll_Escape(s))
            return true;
    }

    Blacken_Palette(s);
    Set_Blue_Palette(s);

    // The ring wipe: the tunnel from an all-black table, its centre one row down and one column
    // right each frame, starting far off the centre; the dots land where the offset wraps.
    for (s->i3 = 0; s->i3 < 125; s->i3++) {
        s->index++;
        Draw_Tunnel(s, s->index, static_cast<std::int16_t>(s->index - 1), true);
    }

    Screen_Transition(TRANSITION_FADE_BLACK);
    return false;
}

}  // namespace orbilo
