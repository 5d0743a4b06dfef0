/* kr_lines.c - Bresenham lines in mode 13h, K&R style.
 *
 * Old-style definitions, implicit int, register variables, a function
 * used before it is defined, names that later became C++ keywords (new,
 * class, this), enum arithmetic and a goto that jumps over declarations
 * with initialisers: C of the late 1980s, built as it stands.
 *
 * Check: the lines make a fan of 15 colours from the top-left corner; at
 * 0.5 s the pixel (0,0) is white (the last line's colour, 255,255,255), so
 * is (319,186) where that line ends, and after a key the console says
 * "lines 15 pixels 4800".
 */
#include <stdio.h>
#include <dos.h>

enum colour { BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY, DARKGRAY, LIGHTBLUE,
              LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE };

char far *vmem;
long plotted;

plot(x, y, c)
register int x, y;
int c;
{
    vmem[y * 320 + x] = c;
    plotted++;
}

line(x0, y0, x1, y1, class)
int x0, y0, x1, y1, class;
{
    register int dx, dy, sx, sy, err, e2;

    dx = x1 > x0 ? x1 - x0 : x0 - x1;
    dy = y1 > y0 ? y0 - y1 : y1 - y0;
    sx = x0 < x1 ? 1 : -1;
    sy = y0 < y1 ? 1 : -1;
    err = dx + dy;
    for (;;) {
        plot(x0, y0, class);
        if (x0 == x1 && y0 == y1)
            break;
        e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

main()
{
    union REGS r;
    enum colour new;
    int this = 0;

    r.x.ax = 0x13;
    int86(0x10, &r, &r);
    vmem = (char far *)0xA0000000L;

    new = BLUE;
again:
    {
        int y = this * 13 + 4;     /* jumped over by the goto below */
        line(0, 0, 319, y > 199 ? 199 : y, new);
    }
    this++;
    new++;
    if (new <= WHITE)
        goto again;

    fan_done(this);
    return 0;
}

fan_done(n)
{
    while (!kbhit())
        ;
    r_mode();
    printf("lines %d pixels %ld\n", n, plotted);
}

r_mode()
{
    union REGS r;
    r.x.ax = 3;
    int86(0x10, &r, &r);
}
