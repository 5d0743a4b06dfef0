// pcxload FILE...: loads each PCX picture into the emulated PC's memory, as a program would
// before showing it, and says whether it is a standard 320 x 200 picture of 256 colours. No
// screen and no front end: a quick check for many files, and the loader's cost as a process.
// Exit status: 0 when every file loaded as a standard picture, 1 otherwise, 2 without a file.

#include <stdio.h>

#include <orbilo/libs.h>
#include <orbilo/pc_run.h>

#include "pcx_check.h"

static const pc_program pcxload = {
    .name = "pcxload",
    .summary = "Loads PCX pictures as a program on the emulated PC would, and says whether each is a standard "
               "320 x 200 picture of 256 colours.",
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
        const char* problem = PCX_Load(argv[i], &picture, 0) ? PCX_Problem(&picture) : "cannot be opened";
        if (problem) {
            fprintf(stderr, "pcxload: %s: %s\n", argv[i], problem);
            status = 1;
        }
    }
    PCX_Delete(&picture);
    return status;
}

int main(int argc, char** argv) { return pc_run(argc, argv, pcxload, Load_All); }
