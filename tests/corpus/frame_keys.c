/* frame_keys.c - count the frames between keystrokes on the VGA's own clock.
 *
 * Mode 12h (640x480, the 480-line timing at 59.94 frames a second); every
 * vertical retrace counts one frame.  Key 'a' starts the count, 'b' prints the
 * frames since 'a' and switches to mode 13h (the 400-line timing, 70 a
 * second), 'c' prints the frames since 'b' and ends the program.
 *
 * Check: with the keys scripted at frames 60, 360 and 500 the program counts
 * 300 frames from 'a' to 'b' in mode 12h and 140 from 'b' to 'c' across the
 * mode change; the mode 12h frames come 59.94 a second; status 0.
 */
#include <stdio.h>
#include <conio.h>
#include <dos.h>

#define STATUS 0x3DA

void set_mode(int mode)
{
    union REGS r;
    r.x.ax = mode;
    int86(0x10, &r, &r);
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
    unsigned frames = 0, mark = 0;
    int key;

    set_mode(0x12);
    for (;;) {
        wait_retrace();
        frames++;
        while (kbhit()) {
            key = getch();
            if (key == 'a') {
                mark = frames;
            } else if (key == 'b') {
                printf("a to b: %u frames\n", frames - mark);
                mark = frames;
                set_mode(0x13);
            } else if (key == 'c') {
                set_mode(0x03);
                printf("b to c: %u frames\n", frames - mark);
                return 0;
            }
        }
    }
}
