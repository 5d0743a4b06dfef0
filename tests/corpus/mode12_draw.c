/* mode12_draw.c - drawing in 640x480 16 colours, as a paint program did.
 *
 * Mode 12h.  Write mode 2 with the bit mask draws single pixels in any of the
 * 16 colours with one read (to load the latches) and one write; set/reset
 * with write mode 0 fills whole bytes of eight pixels for the boxes; XOR
 * through the data rotate register draws a cross that a second XOR removes.
 *
 * Check: the picture is 640x480 at 59.94 frames a second (the 480-line
 * timing); the palette row at the top shows the 16 EGA colours (pixel
 * (8 + 16 c, 4) in colour c: brown at c = 6, white at c = 15); the box is
 * light cyan; the XORed cross is gone again.
 */
#include <stdio.h>
#include <dos.h>

#define GC_INDEX 0x3CE
#define SC_INDEX 0x3C4

typedef unsigned char byte;

byte far *vga = (byte far *)0xA0000000L;

void set_mode(int mode)
{
    union REGS r;
    r.x.ax = mode;
    int86(0x10, &r, &r);
}

void gc(int index, int value) { outport(GC_INDEX, index | (value << 8)); }

void pixel(int x, int y, int colour)
{
    unsigned offset = y * 80 + (x >> 3);
    byte dummy;
    gc(8, 0x80 >> (x & 7));
    dummy = vga[offset];                /* the latches keep the other seven */
    vga[offset] = (byte)colour;
}

void box(int x0, int y0, int x1, int y1, int colour)
{
    int x, y;
    gc(5, 0);                           /* write mode 0 */
    gc(0, colour);                      /* set/reset */
    gc(1, 0x0F);                        /* from set/reset on every plane */
    gc(8, 0xFF);
    for (y = y0; y < y1; y++)
        for (x = x0 >> 3; x < x1 >> 3; x++)
            vga[y * 80 + x] = 0;        /* the byte is ignored */
    gc(1, 0);
}

void cross(int cx, int cy, int colour)
{
    int i;
    gc(3, 0x18);                        /* XOR with the latches */
    gc(5, 2);
    for (i = -20; i < 20; i++) {
        pixel(cx + i, cy, colour);
        pixel(cx, cy + i, colour);
    }
    gc(3, 0);
}

int main(void)
{
    int c, y;
    set_mode(0x12);
    box(160, 200, 480, 400, 11);
    gc(5, 2);                           /* write mode 2 */
    for (c = 0; c < 16; c++)
        for (y = 0; y < 8; y++) {
            pixel(8 + 16 * c, y, c);
            pixel(9 + 16 * c, y, c);
        }
    cross(320, 300, 14);
    cross(320, 300, 14);
    gc(8, 0xFF);
    gc(5, 0);
    delay(1000);
    return 0;
}
