// The orbilo command: the demo on the emulated PC, in a window or headless.

#include "orbilo.h"
#include "runner.h"

int main(int argc, char** argv)
{
    const host::ProgramInfo program{"orbilo", "Plays the ORBILO VGA demo on an emulated PC."};
    return host::run_dos_program(argc, argv, program, [] { orbilo::main(); });
}
