/*
 * Wraps a plain function pointer for the runner and builds the description from its name.
 */
#include "pc_run.h"

#include "runner.h"

int pc_run(int argc, char** argv, const char* program_name, void (*program)(void))
{
    const host::ProgramInfo info{program_name, std::string("Runs ") + program_name + " on an emulated PC."};
    return host::run_dos_program(argc, argv, info, [program] { program(); });
}
