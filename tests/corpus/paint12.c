/* paint12.c - a mouse paint program in VGA mode 12h (640 x 480, 16 colours).
 *
 * Finds the mouse driver (INT 33h function 0) and, as newer drivers set
 * their own screen at a mode set, asks it how far the pointer goes by
 * putting it in the far corner (function 4) and reading it back (function
 * 3).  A strip of the 16 colours runs along the top; a click there picks
 * one, and with the left button down the program draws lines in it,
 * through the VGA's write mode 2 and bit mask, hiding the arrow round
 * each stroke as the driver asks.  The right button ends it, back in text
 * mode, saying what it found.
 *
 * Check: with the scripted mouse (pick light red on the strip, one
 * stroke from 100,200 across to 300,200 and down to 300,400, a right
 * click), the snapshot before the end shows the stroke light red at
 * 200,200 and 300,300 and black off it, the strip's blue box, and the
 * console says "screen 640 x 480" and "strokes 2 colour 12".
 */
#include <dos.h>
#include <stdio.h>
#include <stdlib.h>

#define STRIP 20
#define GC_INDEX 0x3CE
#define GC_DATA 0x3CF

static union REGS r;
static unsigned char far *vga = (unsigned char far *)MK_FP(0xA000, 0);

static int mouse(int function)
{
    r.x.ax = function;
    int86(0x33, &r, &r);
    return r.x.ax;
}

/* Write mode 2: the byte written is the colour, the bit mask picks the pixel. */
static void plot(int x, int y, int colour)
{
    unsigned char far *at = vga + y * 80 + (x >> 3);
    unsigned char latch;

    outportb(GC_INDEX, 8);
    outportb(GC_DATA, 0x80 >> (x & 7));
    latch = *at;                       /* load the latches */
    *at = colour;
    (void)latch;
}

static void line(int x0, int y0, int x1, int y1, int colour)
{
    int steps, i, dx = x1 - x0, dy = y1 - y0;

    steps = abs(dx) > abs(dy) ? abs(dx) : abs(dy);
    if (steps == 0)
        steps = 1;
    for (i = 0; i <= steps; i++)
        plot(x0 + (int)((long)dx * i / steps), y0 + (int)((long)dy * i / steps), colour);
}

int main(void)
{
    int x, y, buttons, last_x = -1, last_y = -1, colour = 15, strokes = 0, was_down = 0;
    int width, height, i, j;

    r.x.ax = 0x0012;
    int86(0x10, &r, &r);
    if (mouse(0) == 0) {
        r.x.ax = 0x0003;
        int86(0x10, &r, &r);
        printf("no mouse driver\n");
        return 1;
    }
    r.x.cx = 32767; r.x.dx = 32767;
    mouse(4);
    mouse(3);
    width = r.x.cx + 1;
    height = r.x.dx + 1;
    r.x.cx = width / 2; r.x.dx = height / 2;
    mouse(4);

    outportb(GC_INDEX, 5);
    outportb(GC_DATA, 2);              /* write mode 2 from here on */
    for (i = 0; i < 16; i++)
        for (y = 0; y < STRIP; y++)
            for (j = 0; j < 40; j++)
                plot(i * 40 + j, y, i);

    mouse(1);
    for (;;) {
        mouse(3);
        buttons = r.x.bx;
        x = r.x.cx;
        y = r.x.dx;
        if (buttons & 2)
            break;
        if ((buttons & 1) && !was_down)
            strokes++;
        if ((buttons & 1) && y < STRIP) {
            colour = x / 40;
        } else if (buttons & 1) {
            mouse(2);
            if (last_x >= 0)
                line(last_x, last_y, x, y, colour);
            mouse(1);
            last_x = x;
            last_y = y;
        } else {
            last_x = -1;
        }
        was_down = buttons & 1;
        delay(10);
    }

    outportb(GC_INDEX, 5);
    outportb(GC_DATA, 0);
    outportb(GC_INDEX, 8);
    outportb(GC_DATA, 0xFF);
    r.x.ax = 0x0003;
    int86(0x10, &r, &r);
    printf("screen %d x %d\n", width, height);
    printf("strokes %d colour %d\n", strokes, colour);
    return 0;
}
