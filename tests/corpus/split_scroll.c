/* split_scroll.c - a split screen: a scrolling playfield above a fixed panel.
 *
 * Mode 13h.  The playfield is 160 rows of vertical stripes at 12800 (row 40
 * of memory), scrolled sideways a pixel a frame: groups of four by the start
 * address, the rest by the attribute controller's pel panning.  The line
 * compare register starts the status panel (40 rows at address 0) after scan
 * line 319, picture row 160; the panning leaves it alone because mode control
 * bit 5 says so.  Runs 3 seconds.
 *
 * Check: the snapshot shows the panel's white top line at row 160 and its red
 * at the bottom left; two snapshots seven frames apart differ (the stripes
 * moved); the frames come at 70 a second; the run ends with status 0.
 */
#include <stdio.h>
#include <dos.h>

#define CRTC_INDEX 0x3D4
#define ATTR 0x3C0
#define STATUS 0x3DA
#define FIELD 12800u
#define SPLIT_LINE 319

typedef unsigned char byte;

byte far *vga = (byte far *)0xA0000000L;

void set_mode(int mode)
{
    union REGS r;
    r.x.ax = mode;
    int86(0x10, &r, &r);
}

void crtc(int index, int value)
{
    outportb(CRTC_INDEX, index);
    outportb(CRTC_INDEX + 1, value);
}

void attribute(int index, int value)
{
    inportb(STATUS);
    outportb(ATTR, index | 0x20);
    outportb(ATTR, value);
}

void wait_retrace(void)
{
    while (inportb(STATUS) & 8)
        ;
    while (!(inportb(STATUS) & 8))
        ;
}

void draw(void)
{
    unsigned x, y;
    /* the panel: 40 rows at address 0 */
    for (y = 0; y < 40; y++)
        for (x = 0; x < 320; x++)
            vga[y * 320 + x] = (byte)(y < 2 ? 15 : 4);
    /* the playfield: stripes 8 pixels wide, a pattern of 16 that wraps from row to row */
    for (y = 0; y < 160; y++)
        for (x = 0; x < 320; x++)
            vga[FIELD + y * 320u + x] = (byte)((x % 16) < 8 ? 40 : 44);
}

int main(void)
{
    int frame, scroll;
    unsigned start;

    set_mode(0x13);
    draw();
    crtc(0x18, SPLIT_LINE & 0xFF);      /* line compare, bit 8 in 07h, bit 9 in 09h */
    outportb(CRTC_INDEX, 0x07);
    outportb(CRTC_INDEX + 1, (inportb(CRTC_INDEX + 1) & ~0x10) | ((SPLIT_LINE >> 4) & 0x10));
    outportb(CRTC_INDEX, 0x09);
    outportb(CRTC_INDEX + 1, inportb(CRTC_INDEX + 1) & ~0x40);
    attribute(0x10, 0x41 | 0x20);       /* no panning below the split */

    for (frame = 0; frame < 210; frame++) {
        scroll = frame % 16;
        start = FIELD / 4 + scroll / 4;
        wait_retrace();
        crtc(0x0C, start >> 8);
        crtc(0x0D, start & 0xFF);
        attribute(0x13, (scroll & 3) * 2);
        outportb(ATTR, 0x20);
    }
    set_mode(0x03);
    printf("split_scroll: %d frames\n", frame);
    return 0;
}
