// Must not compile: the library never sees a front end.
#include "start/start_program.h"
