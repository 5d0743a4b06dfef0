// The sine curves with palette fades (stage 3). Still empty.

#include "orbilo.h"

namespace orbilo {

bool Play_Sines(scene_state_ptr) { return false; }

}  // namespace orbilo
