// double_buffer_frames: whole frames drawn off screen in mode 13h.
//
// Each frame is drawn into the double buffer, a 320 x 200 block in the far heap, and shown with
// one Display_Double_Buffer inside the vertical retrace, so no frame is ever seen half drawn.
// A field of stars streams past a line of text. ESC stops.

#include <stdio.h>

#include <orbilo/libs.h>
#include <orbilo/pc_run.h>

#define NUM_STARS 150

typedef struct star_typ {
    std::int16_t x, y;
    std::int16_t speed;
} star, *star_ptr;

static void Double_Buffer_Frames(void)
{
    star stars[NUM_STARS];
    std::int16_t index, frame = 0, done = 0, text_x;
    char line[40];

    SGM(0x13);
    if (!Create_Double_Buffer(200)) {
        SGM(0x03);
        return;
    }

    dos_srand(13);  // the DOS C library's generator: the same stars on every host
    for (index = 0; index < NUM_STARS; index++) {
        stars[index].x = (std::int16_t)(dos_rand() % 320);
        stars[index].y = (std::int16_t)(dos_rand() % 200);
        stars[index].speed = (std::int16_t)(1 + dos_rand() % 4);
    }

    while (!done) {
        Fill_Double_Buffer(0);

        for (index = 0; index < NUM_STARS; index++) {
            stars[index].x = (std::int16_t)(stars[index].x - stars[index].speed);
            if (stars[index].x < 0)
                stars[index].x = (std::int16_t)(stars[index].x + 320);
            // Faster stars are nearer and brighter: greys 20 to 31.
            Write_Pixel_DB(stars[index].x, stars[index].y, (std::int16_t)(19 + stars[index].speed * 3));
        }

        // The line of text swings from the left edge to x = 192 and back.
        text_x = (std::int16_t)(frame % 384);
        if (text_x > 192)
            text_x = (std::int16_t)(384 - text_x);
        Print_String_DB(text_x, 96, 14, "one copy a frame", 1);
        snprintf(line, sizeof(line), "frame %d", frame);
        Print_String_DB(8, 188, 9, line, 0);

        Wait_For_Vertical_Retrace();
        Display_Double_Buffer(double_buffer, 0);
        frame++;

        while (kbhit())
            if (getch() == 27)
                done = 1;
    }

    Delete_Double_Buffer();
    SGM(0x03);
    dos_printf("double_buffer_frames: %d frames shown\n", frame);
}

int main(int argc, char** argv)
{
    static const pc_program program = {.name = "double_buffer_frames", .summary = "Draws whole frames into the double buffer and shows each with one copy. ESC stops."};
    return pc_run(argc, argv, program, Double_Buffer_Frames);
}
