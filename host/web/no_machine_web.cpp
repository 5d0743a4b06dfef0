// The one line a program gets when its library calls reach for a PC that is not there, in the
// WebAssembly build: it cannot name the routine (a module has no backtrace of symbols), so it
// says what happened and where library routines belong.

#include <cstdio>
#include <cstdlib>

#include "orbilo/memory_bus.h"

[[noreturn]] void pc::no_machine_running()
{
    std::fprintf(stderr, "a library routine was called with no emulated PC running: library routines run inside "
                         "pc_run\n");
    std::fflush(stderr);
    std::abort();
}
