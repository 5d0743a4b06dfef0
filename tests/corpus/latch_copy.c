/* latch_copy.c - copying through the VGA's latches, four pixels a byte.
 *
 * Unchained 320x200.  A 16x16 tile is drawn once into off-screen memory at
 * 8000h, a plane at a time through the map mask.  Then write mode 1: each
 * byte read from the tile loads the four latches, and the byte written puts
 * all four back at the new place, so 4 bytes a row copy 16 pixels.  The whole
 * screen is tiled that way, then the program waits a second and returns.
 *
 * Check: the picture after the tiling is 320x200 (Z:320x200 in the frame
 * hashes), every tile the same: pixels (3,5), (83,5) and (3,165) show the
 * tile's colour there, its corner is white, the rows below the twelve rows
 * of tiles stay black, and the frames come at 70 a second.
 */
#include <stdio.h>
#include <dos.h>

#define SC_INDEX 0x3C4
#define GC_INDEX 0x3CE
#define CRTC_INDEX 0x3D4
#define TILE 0x8000u

typedef unsigned char byte;

byte far *vga = (byte far *)0xA0000000L;

void set_mode(int mode)
{
    union REGS r;
    r.x.ax = mode;
    int86(0x10, &r, &r);
}

void unchain(void)
{
    outport(SC_INDEX, 0x0604);
    outport(CRTC_INDEX, 0x0014);        /* doubleword off */
    outport(CRTC_INDEX, 0xE317);        /* byte mode */
}

byte tile_colour(int x, int y)
{
    if (x == 0 || y == 0)
        return 15;
    return (byte)(32 + ((x ^ y) & 7) * 3);
}

void draw_tile(void)
{
    int x, y;
    for (y = 0; y < 16; y++)
        for (x = 0; x < 16; x++) {
            outport(SC_INDEX, 0x02 | (0x100 << (x & 3)));
            vga[TILE + y * 4 + (x >> 2)] = tile_colour(x, y);
        }
}

void copy_tile(int column, int row)
{
    unsigned from = TILE, to = row * 16 * 80 + column * 4;
    int y, x;
    byte latch;
    for (y = 0; y < 16; y++)
        for (x = 0; x < 4; x++) {
            latch = vga[from + y * 4 + x];
            vga[to + y * 80 + x] = latch;
        }
}

int main(void)
{
    int row, column;
    set_mode(0x13);
    unchain();
    draw_tile();
    outport(SC_INDEX, 0x0F02);          /* every plane */
    outport(GC_INDEX, 0x4105);          /* write mode 1, 256-colour shift kept */
    for (row = 0; row < 12; row++)
        for (column = 0; column < 20; column++)
            copy_tile(column, row);
    outport(GC_INDEX, 0x4005);
    delay(1000);
    return 0;
}
