// pcxview FILE: shows a 320 x 200, 256-colour PCX picture in mode 13h with its own palette,
// until ESC is pressed. FILE may stand before, among or after the front end's options:
//   pcxview picture.pcx
//   pcxview --headless --png shot.png picture.pcx
// Exit status: 0 when the picture was shown; 1 when FILE cannot be opened, is not a 320 x 200
// picture of 256 colours, or is damaged; 2 on bad options (as the front end's).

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
    .most_arguments = 1,
};

static int View(int argc, char** argv)
{
    const char* filename = argv[1];
    pcx_picture picture{};
    const char* problem;

    (void)argc;
    if (!PCX_Init(&picture)) {
        fflush(stdout);
        fprintf(stderr, "\npcxview: no memory for the picture\n");
        return 1;
    }
    if (!PCX_Load(filename, &picture, 0)) {
        PCX_Delete(&picture);
        fflush(stdout);
        fprintf(stderr, "\npcxview: cannot open %s\n", filename);
        return 1;
    }
    problem = PCX_Problem(&picture);
    if (problem) {
        PCX_Delete(&picture);
        fflush(stdout);
        fprintf(stderr, "pcxview: %s is %s\n", filename, problem);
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
