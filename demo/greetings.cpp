// The greetings dot scroller (stage 4). Still empty.

#include "orbilo.h"

namespace orbilo {

void Play_Greetings(scene_state_ptr) {}

}  // namespace orbilo
