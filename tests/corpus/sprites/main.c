/* main.c - a small sprite engine split into gfx.c, GFX.H and main.c, as
 * a game of the early 1990s was: eight balls bounce over a blue
 * background with a frame round it, each frame drawn in a far back buffer
 * and copied to the screen at the retrace.  The palette is set through
 * INT 10h function 1012h, ES:DX pointing at gfx.c's table (an extern
 * array made far in this source).  Esc ends it; it prints how many frames
 * it drew.
 *
 * Check: the picture at 1 s and at 1.5 s differ (the balls move); the
 * frame's corner is colour 31 (0,0,40 on the DAC: 0,0,162 in 8 bits) and
 * the background colour 20 (0,0,18: 0,0,73), which only a palette set
 * from the right address gives; the picture at 1 s has a known hash; the
 * console says "frames" and the exit status is 0.
 */
#include <stdio.h>
#include <conio.h>
#include <dos.h>
#include <alloc.h>
#include "gfx.h"
#include "data\ball.h"

SPRITE balls[MAX_SPRITES];
BYTE far *ball_image;

static void set_game_palette(void)
{
    union REGS r;
    struct SREGS s;

    r.x.ax = 0x1012;
    r.x.bx = 0;
    r.x.cx = 32;
    s.es = FP_SEG(game_palette);
    r.x.dx = FP_OFF(game_palette);
    int86x(0x10, &r, &r, &s);
}

static void draw_frame(void)
{
    int i;

    for (i = 0; i < SCREEN_W; i++) {
        backbuf[OFFSET(i, 0)] = FRAME_COLOUR;
        backbuf[OFFSET(i, SCREEN_H - 1)] = FRAME_COLOUR;
    }
    for (i = 0; i < SCREEN_H; i++) {
        backbuf[OFFSET(0, i)] = FRAME_COLOUR;
        backbuf[OFFSET(SCREEN_W - 1, i)] = FRAME_COLOUR;
    }
}

void main(void)
{
    int i, done = 0;

    if (!gfx_open()) {
        printf("not enough memory\n");
        return;
    }
    ball_image = farmalloc(SPRITE_W * SPRITE_H);
    if (ball_image == NULL) {
        gfx_close();
        printf("not enough memory\n");
        return;
    }
    make_ball(ball_image);
    set_game_palette();
    for (i = 0; i < MAX_SPRITES; i++) {
        balls[i].x = 20 + i * 34;
        balls[i].y = 10 + i * 21;
        balls[i].dx = (i & 1) ? 3 : -2;
        balls[i].dy = (i & 2) ? 2 : -3;
    }
    while (!done) {
        clear_buffer(BACKGROUND + 4);
        draw_frame();
        for (i = 0; i < MAX_SPRITES; i++) {
            bounce(&balls[i]);
            draw_sprite(&balls[i], ball_image);
        }
        flip();
        if (kbhit() && getch() == 27)
            done = 1;
    }
    farfree(ball_image);
    gfx_close();
    printf("frames %d\n", frames_drawn);
}
