// Must not compile: the library cannot see the machine behind the seam.
#include "machine/machine.h"
