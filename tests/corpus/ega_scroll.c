/* ega_scroll.c - a 16-colour side scroller, a pixel a frame.
 *
 * Mode 0Dh (320x200, 16 colours).  The offset register makes each row 44
 * bytes, a 352-pixel virtual screen, drawn once in 16-pixel bands of colours
 * 1 to 15 through set/reset and the bit mask, a column at a time.  Each frame
 * the program waits for the display, sets the start address (eight pixels a
 * step), waits for the retrace and sets the pel panning (the pixel within
 * the step), as EGA games scrolled.  It scrolls 64 frames, then stops.
 *
 * Check: the picture is 320x200 at 70 frames a second (16c in the frame
 * hashes); at 0.5 s (frame 34: 34 pixels, four bytes and two of panning) the
 * left edge shows the third band (cyan) up to x = 13 and the fourth (red)
 * from x = 14, and at its right end the row runs on into the next one (the
 * first band, blue), below the last row nothing was drawn; the last picture
 * (63 pixels) shows one red pixel at x = 0, then the fifth band (magenta).
 */
#include <stdio.h>
#include <dos.h>

#define GC_INDEX 0x3CE
#define CRTC_INDEX 0x3D4
#define ATTR 0x3C0
#define STATUS 0x3DA
#define ROW_BYTES 44

typedef unsigned char byte;

byte far *vga = (byte far *)0xA0000000L;

void gc(int index, int value)
{
    outportb(GC_INDEX, index);
    outportb(GC_INDEX + 1, value);
}

void column(int x, int colour)
{
    int y;
    byte far *p = vga + (x >> 3);
    byte latch;

    gc(8, 0x80 >> (x & 7));
    gc(0, colour);
    for (y = 0; y < 200; y++, p += ROW_BYTES) {
        latch = *p;                     /* the other seven pixels, kept */
        *p = latch;
    }
}

void main()
{
    union REGS r;
    int x, frame;
    unsigned start;

    r.x.ax = 0x0D;
    int86(0x10, &r, &r);
    outportb(CRTC_INDEX, 0x13);
    outportb(CRTC_INDEX + 1, ROW_BYTES / 2);

    gc(1, 0x0F);                        /* every plane from set/reset */
    for (x = 0; x < ROW_BYTES * 8; x++)
        column(x, (x / 16) % 15 + 1);
    gc(1, 0);
    gc(8, 0xFF);

    for (frame = 0; frame < 64; frame++) {
        start = frame >> 3;
        while (inportb(STATUS) & 1)
            ;
        outportb(CRTC_INDEX, 0x0C);
        outportb(CRTC_INDEX + 1, start >> 8);
        outportb(CRTC_INDEX, 0x0D);
        outportb(CRTC_INDEX + 1, start & 0xFF);
        while (!(inportb(STATUS) & 8))
            ;
        inportb(STATUS);
        outportb(ATTR, 0x33);           /* pel panning, the screen kept on */
        outportb(ATTR, frame & 7);
        while (inportb(STATUS) & 8)
            ;
    }
    delay(500);
    r.x.ax = 0x03;
    int86(0x10, &r, &r);
    printf("ega_scroll: %d frames\n", frame);
}
