/* tile_blit.c - tiles drawn into near buffers and put on the screen by a
 * routine that takes a near pointer and copies it far, as small model
 * games did with their own blitters.
 *
 * Two 16 x 16 tiles live in static arrays, a third on main's stack; each is
 * filled by a routine that walks it with a near pointer.  put_tile(x, y,
 * src) copies a tile row by row with _fmemcpy from (unsigned char far *)src,
 * and put_row copies one row given as a near pointer into a tile.  The
 * screen is checker-boarded with the two tiles, the stack tile goes in the
 * middle, and one row of tile b is copied again to the top left corner.
 *
 * Check: the tile at (0,0) is colour 40 with a colour 15 border, its right
 * neighbour colour 50; the stack tile at (152,92) is colour 4; the first
 * row of the screen from x=0 is tile b's (colour 15, its top border); the
 * console gives the tile count and where the tiles' offsets lie in DS.
 */
#include <stdio.h>
#include <dos.h>
#include <mem.h>
#include <conio.h>

#define TILE 16

typedef unsigned char byte;

static byte tile_a[TILE * TILE];
static byte tile_b[TILE * TILE];
byte far *screen = (byte far *)MK_FP(0xA000, 0);
int tiles_put = 0;

void make_tile(byte *t, byte fill, byte border)
{
    int x, y;
    byte *p = t;
    for (y = 0; y < TILE; y++)
        for (x = 0; x < TILE; x++)
            *p++ = (x == 0 || y == 0 || x == TILE - 1 || y == TILE - 1) ? border : fill;
}

void put_row(int x, int y, byte *row)
{
    _fmemcpy(screen + y * 320 + x, (byte far *)row, TILE);
}

void put_tile(int x, int y, byte *src)
{
    int row;
    for (row = 0; row < TILE; row++)
        put_row(x, y + row, src + row * TILE);
    tiles_put++;
}

int main(void)
{
    union REGS r;
    byte local[TILE * TILE];
    int x, y;
    byte far *where;

    r.x.ax = 0x13;
    int86(0x10, &r, &r);
    make_tile(tile_a, 40, 15);
    make_tile(tile_b, 50, 15);
    make_tile(local, 4, 4);
    for (y = 0; y < 200 - TILE; y += TILE)
        for (x = 0; x < 320; x += TILE)
            put_tile(x, y, ((x + y) / TILE) % 2 ? tile_b : tile_a);
    put_tile(152, 92, local);
    put_row(0, 0, &tile_b[0]);
    where = (byte far *)tile_b;
    getch();
    r.x.ax = 0x03;
    int86(0x10, &r, &r);
    printf("tiles %d, b after a: %d, same segment: %d\n", tiles_put,
           FP_OFF(where) > FP_OFF((byte far *)tile_a), FP_SEG(where) == FP_SEG((byte far *)tile_a));
    return 0;
}
