/* gfx.c - the sprite engine: everything is drawn into a back buffer in far
 * memory and copied to the screen during the vertical retrace.
 */
#include <dos.h>
#include <alloc.h>
#include <mem.h>
#include "gfx.h"

BYTE far *video = (BYTE far *)MK_FP(0xA000, 0);
BYTE far *backbuf;
int frames_drawn = 0;

/* colours 0..15 a ramp of red, 16..31 a ramp of blue for the background */
BYTE game_palette[32 * 3];

static void wait_retrace(void)
{
    while (inportb(0x3DA) & 8)
        ;
    while (!(inportb(0x3DA) & 8))
        ;
}

int gfx_open(void)
{
    union REGS r;
    int i;

    backbuf = farmalloc(64000L);
    if (backbuf == NULL)
        return 0;
    for (i = 0; i < 16; i++) {
        game_palette[i * 3] = (BYTE)(i * 4 + 3);
        game_palette[i * 3 + 1] = 0;
        game_palette[i * 3 + 2] = 0;
        game_palette[(16 + i) * 3] = 0;
        game_palette[(16 + i) * 3 + 1] = 0;
        game_palette[(16 + i) * 3 + 2] = (BYTE)(i * 2 + 10);
    }
    r.x.ax = 0x0013;
    int86(0x10, &r, &r);
    return 1;
}

void gfx_close(void)
{
    union REGS r;

    farfree(backbuf);
    r.x.ax = 0x0003;
    int86(0x10, &r, &r);
}

void clear_buffer(BYTE colour)
{
    _fmemset(backbuf, colour, 64000U);
}

void far draw_sprite(SPRITE *s, BYTE far *image)
{
    BYTE far *row = backbuf + OFFSET(s->x, s->y);
    int x, y;
    BYTE c;

    for (y = 0; y < SPRITE_H; y++, row += SCREEN_W)
        for (x = 0; x < SPRITE_W; x++)
            if ((c = image[y * SPRITE_W + x]) != 0)
                row[x] = c;
}

void flip(void)
{
    wait_retrace();
    _fmemcpy(video, backbuf, 64000U);
    frames_drawn++;
}
