// Must not compile: the library never sees a front end.
#include "start/runner.h"
