// pcxload FILE...: loads each PCX picture into the emulated PC's memory, as a program would
// before showing it, and says whether it is a standard 320 x 200 picture of 256 colours. No
// screen and no front end: a quick check for many files, and the loader's cost as a process.
// Exit status: 0 when every file loaded as a standard picture, 1 otherwise, 2 without a file.

#include <cstdio>

#include "libs.h"
#include "machine.h"
#include "pcx_check.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "Usage: pcxload FILE...\nLoads PCX pictures as a program on the emulated PC would, and "
                             "says whether each is a standard 320 x 200 picture of 256 colours.\n");
        return 2;
    }
    pc::MachineConfig config;
    config.console_output = nullptr;  // the library's own messages; the verdicts below say more
    pc::Machine machine(config);
    pc::MachineBinding binding(machine);

    pcx_picture picture{};
    if (!PCX_Init(&picture)) {
        std::fprintf(stderr, "pcxload: no memory for a picture\n");
        return 1;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const char* problem = PCX_Load(argv[i], &picture, 0) ? PCX_Problem(&picture) : "cannot be opened";
        if (problem) {
            std::fprintf(stderr, "pcxload: %s: %s\n", argv[i], problem);
            status = 1;
        }
    }
    PCX_Delete(&picture);
    return status;
}
