#include "orbilo/dos_rand.h"

#include "machine/machine.h"

int dos_rand() { return pc::bound_machine().c_random().next(); }
void dos_srand(std::uint16_t seed) { pc::bound_machine().c_random().seed(seed); }
