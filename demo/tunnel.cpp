// The colour-ring tunnel (stage 2). Still empty: it leaves the state the sine stage needs.

#include "orbilo.h"

namespace orbilo {

void Play_Tunnel(scene_state_ptr s)
{
    for (int k = 1; k <= 30; k++)
        s->col[k] = 0;
    s->i2 = 31;
    s->i3 = 125;
}

}  // namespace orbilo
