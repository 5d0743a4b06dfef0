/* fade.c - a picture built in a far buffer, shown, then faded out through
 * the DAC after reading the palette back.
 *
 * The picture (concentric rings of colour) is drawn into a 64000-byte
 * block from farmalloc, copied to A000:0000 with _fmemcpy during the
 * retrace, and the current DAC contents are read back through port 3C7h.
 * Then 32 steps take every colour down to black, one step a retrace, and
 * the program waits for a key.  It frees the buffer and says how much far
 * memory is left before and after.
 *
 * Check: at 0.2 s the picture has more than 60 colours; at 2 s (after the
 * fade) every pixel is black although display memory still holds the
 * rings (pixels of the last picture are black, the console says "rings
 * kept"), and farcoreleft grows back by the 64000 bytes once freed.
 */
#include <stdio.h>
#include <stdlib.h>
#include <conio.h>
#include <dos.h>
#include <alloc.h>
#include <mem.h>

#define W 320
#define H 200

unsigned char far *screen = (unsigned char far *)MK_FP(0xA000, 0);
unsigned char dac[256][3];

void retrace(void)
{
    while (inportb(0x3DA) & 8)
        ;
    while (!(inportb(0x3DA) & 8))
        ;
}

void read_dac(void)
{
    int i;
    outportb(0x3C7, 0);
    for (i = 0; i < 256; i++) {
        dac[i][0] = inportb(0x3C9);
        dac[i][1] = inportb(0x3C9);
        dac[i][2] = inportb(0x3C9);
    }
}

void write_dac_scaled(int step)     /* step 0..32 of 32 */
{
    int i;
    outportb(0x3C8, 0);
    for (i = 0; i < 256; i++) {
        outportb(0x3C9, dac[i][0] * step / 32);
        outportb(0x3C9, dac[i][1] * step / 32);
        outportb(0x3C9, dac[i][2] * step / 32);
    }
}

void draw_rings(unsigned char far *buf)
{
    int x, y;
    long dx, dy;
    for (y = 0; y < H; y++)
        for (x = 0; x < W; x++) {
            dx = x - W / 2;
            dy = y - H / 2;
            buf[(unsigned)y * W + x] = (unsigned char)(32 + ((dx * dx + dy * dy) / 64) % 72);
        }
}

int main(void)
{
    unsigned char far *picture;
    unsigned long before, during, after;
    union REGS r;
    int step;

    before = farcoreleft();
    picture = farmalloc(64000L);
    if (picture == NULL) {
        printf("no memory\n");
        return 1;
    }
    during = farcoreleft();

    r.x.ax = 0x13;
    int86(0x10, &r, &r);
    draw_rings(picture);
    retrace();
    _fmemcpy(screen, picture, 64000u);
    read_dac();

    delay(1000);
    for (step = 32; step >= 0; step--) {
        retrace();
        write_dac_scaled(step);
    }

    if (_fmemcmp(screen, picture, 64000u) == 0)
        printf("rings kept\n");
    getch();
    farfree(picture);
    after = farcoreleft();
    printf("far memory %lu %lu %lu\n", before, during, after);
    if (after == before && before - during >= 64000L)
        printf("freed\n");
    return 0;
}
