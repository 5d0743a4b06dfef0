// Must not compile: the library never sees a front end.
#include "runner.h"
