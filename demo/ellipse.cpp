// The ring plotter and the swinging ellipse (stage 1).

#include <cmath>

#include "orbilo.h"

namespace orbilo {

static degree_table Work_Out_Degrees(void)
{
    degree_table table;
    for (int ang = 0; ang < 360; ang++) {
        const double theta = ang * 3.141592654 / 180.0;
        table.sine[ang] = std::sin(theta);
        table.cosine[ang] = std::cos(theta);
    }
    return table;
}

const degree_table degrees = Work_Out_Degrees();

void Sineme(std::int16_t mx, std::int16_t my, unsigned char color, std::int16_t rad, float delta1, std::int16_t Z,
            std::int16_t plus, std::int16_t sp)
{
    // The angle loop only ends for a positive step: a ring with a step of 0 or less has no dots.
    if (plus <= 0)
        return;
    for (std::int16_t ang = 0; ang < 360; ang = static_cast<std::int16_t>(ang + plus)) {
        // -rad times the sine, then times delta1, in double.
        const std::int16_t x = To_Int(rad * degrees.cosine[ang]);
        const std::int16_t y = To_Int(-rad * degrees.sine[ang] * delta1);
        if (sp == 1) {
            // The bounds are on the offsets from the centre, not on the final place.
            if (x < -159 || x > 159 || y < -99 || y > 99)
                continue;
        } else if (sp != 0) {
            continue;
        }
        if (Z == 0)
            Write_Pixel(static_cast<std::int16_t>(x + mx), static_cast<std::int16_t>(y + my), color, 1);
        else if (Z == 1)
            Write_Pixel_Z(static_cast<std::int16_t>(x + mx), static_cast<std::int16_t>(y + my), color);
    }
}

// A ring of 23 dots slides from the left to the centre while its height swings from nothing to
// full size, back through nothing and out the other way up. Each frame draws, waits and erases.
void Play_Ellipse(scene_state_ptr s)
{
    s->i1 = 0;
    while (s->x != 0) {
        while (s->i1 < 101) {
            s->d2 = static_cast<float>(s->d2 - 0.01);
            Sineme(s->x, s->y, 30, 75, s->d2, 0, 16, 1);
            delay(10);
            Sineme(s->x, s->y, 0, 75, s->d2, 0, 16, 1);
            if (s->x != 0)
                s->x++;
            s->i1++;
        }
        while (s->i1 > -101) {
            s->d2 = static_cast<float>(s->d2 + 0.01);
            Sineme(s->x, s->y, 30, 75, s->d2, 0, 16, 1);
            delay(10);
            Sineme(s->x, s->y, 0, 75, s->d2, 0, 16, 1);
            if (s->x != 0)
                s->x++;
            s->i1--;
        }
    }
}

}  // namespace orbilo
