/* score13.c - a mode 13h game loop that prints its score with printf.
 *
 * A ball bounces in a walled court, one point for each bounce; after
 * every frame the score goes out through printf at the top of the screen
 * (a carriage return takes the BIOS cursor back to the line's start), as
 * quick programs of the time did: DOS writes it through the BIOS
 * teletype, which draws the glyphs into the graphics screen.  Escape or
 * 200 frames end it.
 *
 * Check: the picture at the end shows the score's glyphs in DOS's light
 * grey on black at the top left, the court's blue wall below them, and
 * the console holds the last score, "SCORE 00004", whose last digit is
 * the one drawn.
 */
#include <conio.h>
#include <dos.h>
#include <stdio.h>

#define TOP 16

static unsigned char far *screen = (unsigned char far *)MK_FP(0xA000, 0);

static void box(int left, int top, int right, int bottom, int colour)
{
    int x, y;

    for (y = top; y <= bottom; y++)
        for (x = left; x <= right; x++)
            screen[y * 320 + x] = colour;
}

int main(void)
{
    union REGS r;
    int x = 40, y = 60, dx = 3, dy = 2, frame, score = 0;

    r.x.ax = 0x0013;
    int86(0x10, &r, &r);
    box(0, TOP, 319, TOP + 3, 1);
    box(0, 196, 319, 199, 1);
    box(0, TOP, 3, 199, 1);
    box(316, TOP, 319, 199, 1);

    for (frame = 0; frame < 200; frame++) {
        box(x, y, x + 5, y + 5, 0);
        x += dx;
        y += dy;
        if (x < 5 || x > 309) {
            dx = -dx;
            x += 2 * dx;
            score++;
        }
        if (y < TOP + 5 || y > 189) {
            dy = -dy;
            y += 2 * dy;
            score++;
        }
        box(x, y, x + 5, y + 5, 14);
        printf("\rSCORE %05d", score);
        if (kbhit() && getch() == 27)
            break;
        delay(14);
    }
    return 0;
}
