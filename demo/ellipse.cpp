// The ring plotter and the swinging ellipse (stage 1).

#include <cmath>

#include "orbilo.h"

namespace orbilo {

// A float-to-int conversion as the scenes make it: toward zero. A result beyond 16 bits keeps
// its low 16 bits, as a conversion through a long does; one beyond 32 bits (or not a number),
// where a plain C++ cast would be undefined, is pinned to the nearest long first.
std::int16_t To_Int(double value)
{
    std::int32_t wide = 0;
    if (value >= 2147483647.0)
        wide = INT32_MAX;
    else if (value <= -2147483648.0)
        wide = INT32_MIN;
    else if (value == value)
        wide = static_cast<std::int32_t>(value);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(wide)));
}

void Sineme(std::int16_t mx, std::int16_t my, unsigned char color, std::int16_t rad, float delta1, std::int16_t Z,
            std::int16_t plus, std::int16_t sp)
{
    // The angle loop only ends for a positive step: a ring with a step of 0 or less has no dots.
    if (plus <= 0)
        return;
    for (std::int16_t ang = 0; ang < 360; ang = static_cast<std::int16_t>(ang + plus)) {
        const double theta = ang * 3.141592654 / 180.0;
        const std::int16_t x = To_Int(rad * std::cos(theta));
        const std::int16_t y = To_Int(-rad * std::sin(theta) * delta1);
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
