// The colour-ring tunnel (stage 2) and its frame, which the sine stage's ring wipe draws too.

#include "orbilo.h"

namespace orbilo {

// One frame: 30 rings around the centre offset (mx, my), innermost first, in the colours of the
// table; then the table moves outward by one ring, taking the old outermost colour in at the
// centre (rotate) or black (the fade-out); then a wait for the next tick. Nothing is erased:
// each frame draws every dot again at the same place.
void Draw_Tunnel(scene_state_ptr s, std::int16_t mx, std::int16_t my, bool rotate)
{
    s->i2 = 1;
    for (s->radius = 20; s->radius < 260; s->radius = static_cast<std::int16_t>(s->radius + 8)) {
        Sineme(mx, my, s->col[s->i2], s->radius, s->delta, 0, 4, 1);
        s->i2++;
    }
    s->tmp = rotate ? s->col[30] : 0;
    for (s->i1 = 30; s->i1 >= 2; s->i1--)
        s->col[s->i1] = s->col[s->i1 - 1];
    s->col[1] = s->tmp;
    Time_Delay(1);
}

// Bands of three mid-grey and three light-grey rings stream outward for 125 ticks, then black
// is fed in at the centre until every ring, and so the screen, is black again.
void Play_Tunnel(scene_state_ptr s)
{
    for (std::int16_t k = 1; k <= 30; k++)
        s->col[k] = ((k - 1) / 3) % 2 == 0 ? 25 : 30;
    for (s->i3 = 0; s->i3 < 125; s->i3++)
        Draw_Tunnel(s, 0, 0, true);
    for (s->i4 = 0; s->i4 < 31; s->i4++)
        Draw_Tunnel(s, 0, 0, false);
}

}  // namespace orbilo
