// The orbilo command: the demo on the emulated PC, in a window or headless, started as any
// program on the library is.

#include <orbilo/pc_run.h>

#include "orbilo.h"

int main(int argc, char** argv)
{
    // Played through on virtual time the demo returns after 71.2 s; a recording's progress bar
    // measures its share against that. Its closing lines are meant to be read, even after ESC.
    const pc_program program = {.name = "orbilo",
                                .summary = "Plays the ORBILO VGA demo on an emulated PC.",
                                .expected_seconds = 71.2,
                                .keep_last_screen = true};
    return pc_run(argc, argv, program, orbilo::main);
}
