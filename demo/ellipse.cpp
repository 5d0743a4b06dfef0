// The ring plotter and the swinging ellipse (stage 1). Still empty.

#include "orbilo.h"

namespace orbilo {

void Play_Ellipse(scene_state_ptr s) { s->x = 0; }

}  // namespace orbilo
