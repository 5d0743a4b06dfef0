/* SCREEN.C - mode 13h for LIFE */
#include <dos.h>
#include <conio.h>
#include <string.h>
#include "life.h"

static unsigned char *vga;

void screen_init()
{
    union REGS r;

    r.x.ax = 0x0013;
    int86(0x10, &r, &r);
    vga = (unsigned char *)MK_FP(0xA000, 0);
    /* a green of our own for the living */
    outp(0x3C8, ALIVE_COLOUR);
    outp(0x3C9, 0);
    outp(0x3C9, 50);
    outp(0x3C9, 20);
}

void screen_done()
{
    union REGS r;

    r.x.ax = 0x0003;
    int86(0x10, &r, &r);
}

void wait_frame()
{
    while (inp(0x3DA) & 8)
        ;
    while (!(inp(0x3DA) & 8))
        ;
}

void draw_grid()
{
    int x, y, row;
    unsigned char c, *p;

    for (y = 0; y < ROWS; y++)
        for (x = 0; x < COLS; x++) {
            c = cell_at(x, y) ? ALIVE_COLOUR : DEAD_COLOUR;
            /* rows below 102 are past 32767: the offset wraps round to
               where it belongs */
            p = vga + y * CELL * 320 + x * CELL;
            for (row = 0; row < CELL - 1; row++, p += 320)
                memset(p, c, CELL - 1);
        }
}
