// pcxview FILE: shows a 320 x 200, 256-colour PCX picture in mode 13h with its own palette,
// until ESC is pressed. FILE may stand before, among or after the front end's options:
//   pcxview picture.pcx
//   pcxview --headless --png shot.png picture.pcx
// Exit status: 0 when the picture was shown (a doubtful one with a warning on standard error); 1
// when FILE cannot be opened, is not a regular file, is not a 320 x 200 picture of 256 colours,
// or is damaged; 2 on bad options (as the front end's) or more than one FILE.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "libs.h"
#include "pcx_check.h"
#include "runner.h"

namespace {

enum class Outcome { shown, cannot_open, not_standard, no_memory };

// Shows the picture, or says in *problem what keeps it from being shown.
Outcome view(const char* filename, std::string* problem)
{
    pcx_picture picture{};
    if (!PCX_Init(&picture))
        return Outcome::no_memory;
    if (!PCX_Load(filename, &picture, 0)) {
        PCX_Delete(&picture);
        return Outcome::cannot_open;
    }
    switch (PCX_Judge(&picture, &pcx_last_load, problem)) {
    case PCX_SOUND:
        break;
    case PCX_DOUBTFUL:
        std::fprintf(stderr, "pcxview: warning: %s: %s\n", filename, problem->c_str());
        break;
    case PCX_DAMAGED:
        PCX_Delete(&picture);
        return Outcome::not_standard;
    }

    SGM(0x13);
    for (std::int16_t index = 0; index < 256; index++)
        Write_Color_Reg(index, &picture.palette[index]);
    PCX_Show_Buffer(&picture);
    PCX_Delete(&picture);
    while (getch() != 27) {
    }
    return Outcome::shown;
}

}  // namespace

int main(int argc, char** argv)
{
    const host::ProgramInfo program{
        "pcxview",
        "Shows FILE, a 320 x 200 PCX picture of 256 colours, in mode 13h with its own palette until ESC is "
        "pressed.\nFILE is the first argument that is not an option or an option's value."};

    // The front end parses its own options; the picture's name is taken out of them first.
    std::vector<char*> front_end{argv[0]};
    const char* filename = nullptr;
    bool asks_for_help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!arg.starts_with("-")) {
            if (filename != nullptr) {
                std::fprintf(stderr, "pcxview: shows one picture at a time; %s is a second FILE (pcxview --help)\n",
                             argv[i]);
                return 2;
            }
            filename = argv[i];
            continue;
        }
        asks_for_help = asks_for_help || arg == "--help" || arg == "--version";
        front_end.push_back(argv[i]);
        if (host::option_takes_value(arg) && i + 1 < argc)
            front_end.push_back(argv[++i]);
    }
    if (filename == nullptr && !asks_for_help) {
        std::fprintf(stderr, "pcxview: no picture given\n%s", host::usage_text(program).c_str());
        return 2;
    }

    // Before the machine starts, so that no window opens for a file that cannot be shown.
    if (filename != nullptr && !asks_for_help) {
        const std::string cannot = PCX_Cannot_Open(filename);
        if (!cannot.empty()) {
            std::fprintf(stderr, "pcxview: cannot open %s: %s\n", filename, cannot.c_str());
            return 1;
        }
    }

    Outcome outcome = Outcome::shown;
    std::string problem;
    const int status = host::run_dos_program(static_cast<int>(front_end.size()), front_end.data(), program,
                                             [&] { outcome = view(filename, &problem); });
    if (status != 0 || asks_for_help)
        return status;

    std::fflush(stdout);
    switch (outcome) {
    case Outcome::shown:
        return 0;
    case Outcome::cannot_open:
        // It opened when checked before the run; it was moved or changed since.
        std::fprintf(stderr, "\npcxview: cannot open %s any more\n", filename);
        break;
    case Outcome::not_standard:
        std::fprintf(stderr, "pcxview: %s is %s\n", filename, problem.c_str());
        break;
    case Outcome::no_memory:
        std::fprintf(stderr, "\npcxview: no memory for the picture\n");
        break;
    }
    return 1;
}
