// The one line a program gets when its library calls reach for a PC that is not there, in the
// WebAssembly build: it cannot name the caller (a module has no backtrace of symbols), so it
// says what happened, which routine when the routine gives its name, and where library routines
// belong.

#include <cstdio>
#include <cstdlib>

#include "orbilo/memory_bus.h"

namespace {

[[noreturn]] void report(const char* routine)
{
    std::fprintf(stderr, "%s was called with no emulated PC running: library routines run inside pc_run\n", routine);
    std::fflush(stderr);
    std::abort();
}

}  // namespace

[[noreturn]] void pc::no_machine_running() { report("a library routine"); }

[[noreturn]] void pc::no_machine_running(const char* routine) { report(routine); }
