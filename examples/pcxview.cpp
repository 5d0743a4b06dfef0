// pcxview FILE: shows a 320 x 200, 256-colour PCX picture in mode 13h with its own palette,
// until ESC is pressed. FILE may stand before, among or after the front end's options:
//   pcxview picture.pcx
//   pcxview --headless --png shot.png picture.pcx
// Exit status: 0 when the picture was shown (a doubtful one with a warning on standard error); 1
// when FILE cannot be opened, is not a regular file, is not a 320 x 200 picture of 256 colours,
// or is damaged; 2 on bad options (as the front end's) or more than one FILE.

#include <stdio.h>

#include <orbilo/libs.h>
#include <orbilo/pc_run.h>

#include "pcx_check.h"

static const pc_program pcxview = {
    .name = "pcxview",
    .summary = "Shows FILE, a 320 x 200 PCX picture of 256 colours, in mode 13h with its own palette until ESC is "
               "pressed.\nFILE is the first argument that is not an option or an option's value.",
    .arguments = "FILE",
    .least_arguments = 1,
    .reads_argument_files = true,
};

static int View(int argc, char** argv)
{
    const char* filename = argv[1];
    pcx_picture picture{};
    std::string problem;

    if (argc > 2) {
        fprintf(stderr, "pcxview: shows one picture at a time; %s is a second FILE (pcxview --help)\n", argv[2]);
        return 2;
    }
    problem = PCX_Cannot_Open(filename);
    if (!problem.empty()) {
        fprintf(stderr, "pcxview: cannot open %s: %s\n", filename, problem.c_str());
        return 1;
    }
    if (!PCX_Init(&picture)) {
        fflush(stdout);
        fprintf(stderr, "\npcxview: no memory for the picture\n");
        return 1;
    }
    if (!PCX_Load(filename, &picture, 0)) {
        // It opened when checked just before; it was moved or changed since.
        PCX_Delete(&picture);
        fflush(stdout);
        fprintf(stderr, "\npcxview: cannot open %s any more\n", filename);
        return 1;
    }
    switch (PCX_Judge(&picture, &pcx_last_load, &problem)) {
    case PCX_SOUND:
        break;
    case PCX_DOUBTFUL:
        fprintf(stderr, "pcxview: warning: %s: %s\n", filename, problem.c_str());
        break;
    case PCX_DAMAGED:
        PCX_Delete(&picture);
        fflush(stdout);
        fprintf(stderr, "pcxview: %s is %s\n", filename, problem.c_str());
        return 1;
    }

    SGM(0x13);
    for (std::int16_t index = 0; index < 256; index++)
        Write_Color_Reg(index, &picture.palette[index]);
    PCX_Show_Buffer(&picture);
    PCX_Delete(&picture);
    while (getch() != 27) {
    }
    return 0;
}

int main(int argc, char** argv) { return pc_run(argc, argv, pcxview, View); }
