/* back_buffer.c - a bouncing box drawn in a near back buffer and copied to
 * the screen, the way most mode 13h games of the small model did it.
 *
 * The whole picture lives in a 64000-byte static array.  Each frame clears
 * it with memset, draws the box with a near pointer that walks rows
 * (&back[y * 320 + x]), writes a status bar along the top, and copies the
 * array to A000:0000 with _fmemcpy through a far cast of it during the
 * vertical retrace.  The box's colour comes from a table of names, and the
 * title from the command line or a default string.
 *
 * Check: after 40 frames the box's top-left corner is at (80,48) in
 * colour 14 (yellow) and the rest of the screen is black under a white
 * top row; the program prints the title, the frame count, the corner's
 * colour read back from the buffer, and the name of the box's colour.
 */
#include <stdio.h>
#include <string.h>
#include <mem.h>
#include <dos.h>
#include <conio.h>

#define SCREEN_W 320
#define SCREEN_H 200
#define BOX 24

typedef unsigned char byte;

static byte back[64000];
byte far *vga = (byte far *)0xA0000000L;

char *colour_names[] = { "black", "blue", "green", "cyan", "red",
                         "magenta", "brown", "grey" };

char *colour_name(int c)
{
    if (c >= 0 && c < 8)
        return colour_names[c];
    return c == 14 ? "yellow" : "bright";
}

void wait_retrace(void)
{
    while (inportb(0x3DA) & 8)
        ;
    while (!(inportb(0x3DA) & 8))
        ;
}

void fill_rect(int x, int y, int w, int h, byte colour)
{
    byte *row;
    int i;

    while (h-- > 0) {
        row = &back[y * SCREEN_W + x];
        for (i = 0; i < w; i++)
            *row++ = colour;
        y++;
    }
}

void status_bar(byte *buffer, byte colour)
{
    memset(buffer, colour, SCREEN_W);
}

void show(void)
{
    wait_retrace();
    _fmemcpy(vga, (byte far *)back, sizeof back);
}

int main(int argc, char *argv[])
{
    union REGS r;
    char *title = argc > 1 ? argv[1] : "BOUNCE";
    int x = 0, y = 8, dx = 2, dy = 1;
    int frame;
    byte corner;

    r.x.ax = 0x13;
    int86(0x10, &r, &r);
    for (frame = 0; frame < 40; frame++) {
        memset(back, 0, sizeof back);
        x += dx;
        y += dy;
        if (x < 0 || x + BOX > SCREEN_W) {
            dx = -dx;
            x += 2 * dx;
        }
        if (y < 8 || y + BOX > SCREEN_H) {
            dy = -dy;
            y += 2 * dy;
        }
        fill_rect(x, y, BOX, BOX, 14);
        status_bar(back, 15);
        show();
    }
    corner = back[y * SCREEN_W + x];
    getch();
    r.x.ax = 0x03;
    int86(0x10, &r, &r);
    printf("%s: %d frames, corner %d (%s) at %d,%d\n", title, frame, corner,
           colour_name(corner), x, y);
    return 0;
}
