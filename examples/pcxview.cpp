// pcxview FILE: shows a 320 x 200, 256-colour PCX picture in mode 13h with its own palette,
// until ESC is pressed. FILE may stand before, among or after the front end's options:
//   pcxview picture.pcx
//   pcxview --headless --png shot.png picture.pcx
// Exit status: 0 when the picture was shown; 1 when FILE cannot be opened, is not a 320 x 200
// picture of 256 colours, or is damaged; 2 on bad options (as the front end's).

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
Outcome view(const char* filename, const char** problem)
{
    pcx_picture picture{};
    if (!PCX_Init(&picture))
        return Outcome::no_memory;
    if (!PCX_Load(filename, &picture, 0)) {
        PCX_Delete(&picture);
        return Outcome::cannot_open;
    }
    *problem = PCX_Problem(&picture);
    if (*problem) {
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
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--" && !options_ended) {
            // After --, the first argument is the picture's name even when it starts with -.
            options_ended = true;
            front_end.push_back(argv[i]);
            if (filename == nullptr && i + 1 < argc)
                filename = argv[++i];
            continue;
        }
        if (filename == nullptr && (options_ended || !arg.starts_with("-") || arg == "-")) {
            filename = argv[i];
            continue;
        }
        asks_for_help = asks_for_help || arg == "--help" || arg == "--version" || arg == "-h" || arg == "-V";
        front_end.push_back(argv[i]);
        if (host::option_takes_value(arg) && i + 1 < argc)
            front_end.push_back(argv[++i]);
    }
    if (filename == nullptr && !asks_for_help) {
        std::fprintf(stderr, "pcxview: no picture given\nTry 'pcxview --help'.\n");
        return 2;
    }

    Outcome outcome = Outcome::shown;
    const char* problem = nullptr;
    const int status = host::run_dos_program(static_cast<int>(front_end.size()), front_end.data(), program,
                                             [&] { outcome = view(filename, &problem); });
    if (status != 0 || asks_for_help)
        return status;

    std::fflush(stdout);
    switch (outcome) {
    case Outcome::shown:
        return 0;
    case Outcome::cannot_open:
        std::fprintf(stderr, "\npcxview: cannot open %s\n", filename);
        break;
    case Outcome::not_standard:
        std::fprintf(stderr, "pcxview: %s is %s\n", filename, problem);
        break;
    case Outcome::no_memory:
        std::fprintf(stderr, "\npcxview: no memory for the picture\n");
        break;
    }
    return 1;
}
