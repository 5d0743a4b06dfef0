// pcxload FILE...: loads each PCX picture into the emulated PC's memory, as a program would
// before showing it, and says whether it is a sound, standard 320 x 200 picture of 256 colours.
// No screen and no front end: a quick check for many files, and the loader's cost as a process.
// Only regular files are read. Exit status: 0 when every file loaded as a standard picture (a
// doubtful one with a warning), 1 otherwise, 2 without a file.

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <orbilo/libs.h>
#include <orbilo/pc_run.h>

#include "pcx_check.h"

static const pc_program pcxload = {
    .name = "pcxload",
    .summary = "Loads PCX pictures as a program on the emulated PC would, and says whether each is a sound, "
               "standard 320 x 200 picture of 256 colours (a doubtful one gets a warning). Only regular files "
               "are read.",
    .arguments = "FILE...",
    .least_arguments = 1,
    .front_end = false,  // the library's own messages are not shown; the verdicts below say more
};

static int Load_All(int argc, char** argv)
{
    pcx_picture picture{};
    int status = 0;

    if (!PCX_Init(&picture)) {
        fprintf(stderr, "pcxload: no memory for a picture\n");
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string cannot = PCX_Cannot_Open(argv[i]);
        if (!cannot.empty() || !PCX_Load(argv[i], &picture, 0)) {
            fprintf(stderr, "pcxload: cannot open %s: %s\n", argv[i], cannot.empty() ? strerror(errno) : cannot.c_str());
            status = 1;
            continue;
        }
        std::string why;
        switch (PCX_Judge(&picture, &pcx_last_load, &why)) {
        case PCX_SOUND:
            break;
        case PCX_DOUBTFUL:
            fprintf(stderr, "pcxload: warning: %s: %s\n", argv[i], why.c_str());
            break;
        case PCX_DAMAGED:
            fprintf(stderr, "pcxload: %s is %s\n", argv[i], why.c_str());
            status = 1;
            break;
        }
    }
    PCX_Delete(&picture);
    return status;
}

int main(int argc, char** argv) { return pc_run(argc, argv, pcxload, Load_All); }
