// Must not compile: not even the front ends' public start-up call.
#include "orbilo/pc_run.h"
