/* raster_bars.c - colour bars changed line by line, timed by input status.
 *
 * Mode 13h, the screen all colour 0.  After each vertical retrace the
 * program follows the beam through input status 1: bit 0 goes up at the end
 * of every shown line, and there it sets DAC register 0 to the next shade of
 * a bar.  It counts the lines of each frame as it goes, and checks bit 3 in
 * the same loop to know when the frame is over.  Runs 60 frames, then sets
 * colour 0 to dark blue and waits half a second.
 *
 * Check: it counts 400 lines in every frame (both reads of a round see the
 * retrace), the frames come at 70 a second, and the run ends by saying that
 * colours changed between scan lines are not emulated: the picture shows
 * colour 0 as it stood at each sync.
 */
#include <stdio.h>
#include <dos.h>

#define STATUS 0x3DA
#define DAC_INDEX 0x3C8
#define DAC_DATA 0x3C9
#define FRAMES 60

int shade[64];

void set_colour(int r, int g, int b)
{
    outportb(DAC_INDEX, 0);
    outportb(DAC_DATA, r);
    outportb(DAC_DATA, g);
    outportb(DAC_DATA, b);
}

int beam_frame(int top)
{
    int line = 0;
    unsigned char s;

    while (inportb(STATUS) & 8)
        ;
    while (inportb(STATUS) & 1)         /* the blank before the first line */
        ;
    for (;;) {
        /* wait for the end of a shown line; the retrace ends the frame */
        do {
            s = inportb(STATUS);
        } while (!(s & 1));
        if (s & 8)
            break;
        if (line < 400) {
            int k = line - top;
            if (k >= 0 && k < 64)
                set_colour(shade[k], shade[k] / 2, 0);
            else
                set_colour(0, 0, 0);
        }
        line++;
        /* and for the next line to start; it may be the vertical blank */
        while (inportb(STATUS) & 1)
            if (inportb(STATUS) & 8)
                return line;
    }
    return line;
}

void main()
{
    union REGS r;
    int i, frame, lines, bad = 0, least = 32767;

    for (i = 0; i < 64; i++)
        shade[i] = i < 32 ? i * 2 : (63 - i) * 2;

    r.x.ax = 0x13;
    int86(0x10, &r, &r);

    while (!(inportb(STATUS) & 8))
        ;
    for (frame = 0; frame < FRAMES; frame++) {
        lines = beam_frame(100 + (frame * 3) % 200);
        if (lines != 400)
            bad++;
        if (lines < least)
            least = lines;
    }
    set_colour(0, 0, 20);
    delay(500);

    r.x.ax = 0x03;
    int86(0x10, &r, &r);
    printf("raster_bars: %d frames, %d lines each, %d short\n", FRAMES, least, bad);
}
