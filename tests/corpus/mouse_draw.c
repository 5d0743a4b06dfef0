/* mouse_draw.c - draw with the mouse in mode 13h.
 *
 * Finds the mouse driver (INT 33h function 0), limits the pointer to the
 * drawing area below a palette strip, shows the arrow and polls position
 * and buttons (function 3).  While the left button is down the program
 * draws a line from the last point in the current colour, hiding the
 * cursor round each stroke as the driver asks; a click on the strip picks
 * the colour; the right button ends the program.  The driver counts the
 * presses (function 5), which the program reports at the end.
 *
 * Check: with the scripted mouse (pick colour 4 on the strip, then one
 * stroke from 40,100 to 200,100 and a right click), the line is red at
 * 100,100, the picture left of its start is black, and the console says
 * "strokes 2 right 1" (two left presses: the pick and the stroke).
 */
#include <dos.h>
#include <stdio.h>
#include <stdlib.h>

#define STRIP 16

static union REGS r;
static unsigned char far *screen = (unsigned char far *)MK_FP(0xA000, 0);

static int mouse(int function)
{
    r.x.ax = function;
    int86(0x33, &r, &r);
    return r.x.ax;
}

static void plot_line(int x0, int y0, int x1, int y1, int colour)
{
    int steps, i, dx = x1 - x0, dy = y1 - y0;

    steps = abs(dx) > abs(dy) ? abs(dx) : abs(dy);
    if (steps == 0)
        steps = 1;
    for (i = 0; i <= steps; i++)
        screen[(y0 + dy * i / steps) * 320 + x0 + dx * i / steps] = colour;
}

int main(void)
{
    int x, y, buttons, last_x = -1, last_y = -1, colour = 15, i, left, right;

    r.x.ax = 0x0013;
    int86(0x10, &r, &r);
    if (mouse(0) == 0) {
        printf("no mouse driver\n");
        return 1;
    }
    for (i = 0; i < 320 * STRIP; i++)
        screen[i] = (i % 320) / 20;         /* 16 colours, 20 pixels each */

    r.x.cx = STRIP / 2; r.x.dx = 199;        /* the strip's lower half and below */
    mouse(8);
    mouse(1);

    for (;;) {
        mouse(3);
        buttons = r.x.bx;
        x = r.x.cx / 2;                      /* 640 across in mode 13h */
        y = r.x.dx;
        if (buttons & 2)
            break;
        if ((buttons & 1) && y < STRIP && last_x < 0) {
            colour = x / 20;                  /* on the strip: pick */
        } else if (buttons & 1) {
            mouse(2);
            if (last_x >= 0)
                plot_line(last_x, last_y, x, y, colour);
            mouse(1);
            last_x = x;
            last_y = y;
        } else {
            last_x = -1;
        }
        delay(10);
    }
    mouse(2);

    r.x.bx = 0;
    mouse(5);
    left = r.x.bx;
    r.x.bx = 1;
    mouse(5);
    right = r.x.bx;
    printf("strokes %d right %d\n", left, right);
    return 0;
}
