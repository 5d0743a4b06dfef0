// The orbilo command: the demo on the emulated PC, in a window or headless.

#include "orbilo.h"
#include "runner.h"

int main(int argc, char** argv)
{
    // Played through on virtual time the demo returns after 71.2 s; a recording's progress bar
    // measures its share against that.
    const host::ProgramInfo program{"orbilo", "Plays the ORBILO VGA demo on an emulated PC.", 71'200'000'000};
    return host::run_dos_program(argc, argv, program, [] { orbilo::main(); });
}
