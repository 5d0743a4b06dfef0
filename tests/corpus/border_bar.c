/* border_bar.c - the raster-time bar: a frame's work timed in the border.
 *
 * Mode 13h.  Each frame waits for the vertical retrace, turns the overscan
 * (border) colour red while it draws - a bar that moves down the screen - and
 * back to the waiting colour when it is done, as programmers of the time
 * measured how much of a frame their code took.  The waiting colour is blue
 * until 'g' is pressed, then green; ESC ends the program.
 *
 * Check: with --border the snapshots are 320x200 with a band around them,
 * 328x206; the band shows the colour of the moment the frame was shown (the
 * program waits for the retrace in it): blue before the key, green after; the
 * picture inside keeps its own pixels; frames come 70 a second.
 */
#include <stdio.h>
#include <conio.h>
#include <dos.h>

#define STATUS 0x3DA
#define ATTRIBUTE 0x3C0

unsigned char far *screen = (unsigned char far *)0xA0000000L;

void set_mode(int mode)
{
    union REGS r;
    r.x.ax = mode;
    int86(0x10, &r, &r);
}

void set_border(int colour)
{
    inportb(STATUS);                 /* the attribute flip-flop to its index */
    outportb(ATTRIBUTE, 0x11 | 0x20); /* overscan, the palette left on */
    outportb(ATTRIBUTE, colour);
}

void wait_retrace(void)
{
    while (inportb(STATUS) & 8)
        ;
    while (!(inportb(STATUS) & 8))
        ;
}

int main(void)
{
    int row = 0, key = 0, waiting = 1, x;
    unsigned offset;

    set_mode(0x13);
    while (key != 27) {
        wait_retrace();
        set_border(4);
        offset = row * 320;
        for (x = 0; x < 320; x++)
            screen[offset + x] = 0;
        row = (row + 1) % 200;
        offset = row * 320;
        for (x = 0; x < 320; x++)
            screen[offset + x] = 15;
        set_border(waiting);
        if (kbhit()) {
            key = getch();
            if (key == 'g')
                waiting = 2;
        }
    }
    set_mode(0x03);
    printf("border_bar: done\n");
    return 0;
}
