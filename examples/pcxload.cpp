// pcxload FILE...: loads each PCX picture into the emulated PC's memory, as a program would
// before showing it, and says whether it is a sound, standard 320 x 200 picture of 256 colours.
// No screen and no front end: a quick check for many files, and the loader's cost as a process.
// Exit status: 0 when every file loaded as a standard picture (some perhaps with a warning), 1
// otherwise, 2 on bad usage.

#include <cstdio>
#include <cstring>
#include <string>

#include "libs.h"
#include "machine.h"
#include "pcx_check.h"

namespace {

const char Usage[] = "Usage: pcxload FILE...\n"
                     "Loads PCX pictures as a program on the emulated PC would, and says whether each is a\n"
                     "sound, standard 320 x 200 picture of 256 colours. Only regular files are read.\n"
                     "Exit status: 0 when every file is such a picture (a doubtful one gets a warning), 1 when\n"
                     "one is not or cannot be opened, 2 on bad usage.\n";

}  // namespace

int main(int argc, char** argv)
{
    int first_file = 1;
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--") == 0)
        first_file = 2;
    else if (argc > 1 && argv[1][0] == '-' && argv[1][1] != '\0') {
        std::fprintf(stderr, "pcxload: unknown option %s (a file of that name: pcxload -- %s)\n%s", argv[1], argv[1],
                     Usage);
        return 2;
    }
    if (first_file >= argc) {
        std::fputs(Usage, stderr);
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
    for (int i = first_file; i < argc; ++i) {
        const std::string cannot = PCX_Cannot_Open(argv[i]);
        if (!cannot.empty() || !PCX_Load(argv[i], &picture, 0)) {
            std::fprintf(stderr, "pcxload: cannot open %s: %s\n", argv[i],
                         cannot.empty() ? std::strerror(errno) : cannot.c_str());
            status = 1;
            continue;
        }
        std::string why;
        switch (PCX_Judge(&picture, &pcx_last_load, &why)) {
        case PCX_SOUND:
            break;
        case PCX_DOUBTFUL:
            std::fprintf(stderr, "pcxload: warning: %s: %s\n", argv[i], why.c_str());
            break;
        case PCX_DAMAGED:
            std::fprintf(stderr, "pcxload: %s is %s\n", argv[i], why.c_str());
            status = 1;
            break;
        }
    }
    PCX_Delete(&picture);
    return status;
}
