// Must not compile: the memory bus of the seam looks pages up; only the machine maps them.
#include "orbilo/dos.h"

void seam_probe(pc::Cell* host_bytes) { pc::bound.memory->map_plain(0xA0000, 0xAFFFF, host_bytes); }
