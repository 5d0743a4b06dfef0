// modez_pages: page flipping in mode Z, 320 x 400 in 256 colours.
//
// Every frame is drawn into the page that is not shown. The flip only writes the CRTC start
// address, which the adapter takes at its next vertical sync; waiting for that retrace after
// the flip makes sure the new page is on screen before the old one is drawn over. A ribbon of
// one-line stripes shows the 400 rows; balls bounce over it. ESC stops.

#include <math.h>

#include <orbilo/libs.h>
#include <orbilo/pc_run.h>

#define NUM_BALLS 6
#define BALL_RADIUS 18

typedef struct ball_typ {
    std::int16_t x, y;
    std::int16_t xv, yv;
    std::int16_t color;
} ball, *ball_ptr;

static void Draw_Ball(ball_ptr b)
{
    std::int16_t x, y;

    for (y = -BALL_RADIUS; y <= BALL_RADIUS; y++)
        for (x = -BALL_RADIUS; x <= BALL_RADIUS; x++)
            if (x * x + y * y <= BALL_RADIUS * BALL_RADIUS)
                Write_Pixel_Z((std::int16_t)(b->x + x), (std::int16_t)(b->y + y),
                              (std::int16_t)(b->color + (x + y < -BALL_RADIUS / 2 ? 0 : 2)));
}

static void Move_Ball(ball_ptr b)
{
    b->x = (std::int16_t)(b->x + b->xv);
    b->y = (std::int16_t)(b->y + b->yv);
    if (b->x < BALL_RADIUS || b->x > 319 - BALL_RADIUS) {
        b->xv = (std::int16_t)-b->xv;
        b->x = (std::int16_t)(b->x + 2 * b->xv);
    }
    if (b->y < BALL_RADIUS || b->y > 399 - BALL_RADIUS) {
        b->yv = (std::int16_t)-b->yv;
        b->y = (std::int16_t)(b->y + 2 * b->yv);
    }
}

static void Draw_Ribbon(std::int16_t frame)
{
    std::int16_t x, dy, center;

    for (x = 0; x < 320; x++) {
        center = (std::int16_t)(200 + 150 * sin((x * 2 + frame * 3) * 3.141592654 / 320.0));
        // Odd rows only: the stripes are one scan line apart.
        for (dy = -15; dy <= 15; dy += 2)
            Write_Pixel_Z(x, (std::int16_t)(center + dy), (std::int16_t)(32 + ((x + frame) / 8) % 24));
    }
}

static void Modez_Pages(void)
{
    ball balls[NUM_BALLS];
    std::int16_t index, frame = 0, shown = 0, done = 0;

    for (index = 0; index < NUM_BALLS; index++) {
        balls[index].x = (std::int16_t)(40 + index * 48);
        balls[index].y = (std::int16_t)(60 + index * 50);
        balls[index].xv = (std::int16_t)(index % 2 ? 3 : -2);
        balls[index].yv = (std::int16_t)(index % 3 ? 4 : -5);
        balls[index].color = (std::int16_t)(104 + index * 4);
    }

    Set_Mode_Z();
    // Set_Mode_Z clears the working page only.
    Set_Working_Page_Mode_Z(1);
    Fill_Screen_Z(0);

    while (!done) {
        Set_Working_Page_Mode_Z((std::int16_t)!shown);
        Fill_Screen_Z(176);  // dark blue
        Draw_Ribbon(frame);
        for (index = 0; index < NUM_BALLS; index++) {
            Draw_Ball(&balls[index]);
            Move_Ball(&balls[index]);
        }

        shown = (std::int16_t)!shown;
        Set_Visual_Page_Mode_Z(shown);
        Wait_For_Vertical_Retrace();
        frame++;

        while (kbhit())
            if (getch() == 27)
                done = 1;
    }

    // Back to page 0 before leaving, so that mode 13h drawing starts at A000:0000 again.
    Set_Working_Page_Mode_Z(0);
    SGM(0x03);
    dos_printf("modez_pages: %d frames shown\n", frame);
}

int main(int argc, char** argv)
{
    static const pc_program program = {.name = "modez_pages", .summary = "Flips between the two pages of mode Z (320 x 400), drawing into the hidden one. ESC stops."};
    return pc_run(argc, argv, program, Modez_Pages);
}
