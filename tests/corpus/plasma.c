/* plasma.c - a mode 13h plasma with palette rotation.
 *
 * Four sine waves summed into a 320x200 picture, drawn once through a far
 * pointer to A000:0000, then animated by rotating the DAC palette every
 * vertical retrace, the way everybody did it in 1993.  ESC quits.
 *
 * Check: the snapshot at 1s has more than 200 colours and differs from the
 * one at 1.5s (the palette turns), the pixel at (0,0) keeps the index the
 * sum gives, and the program ends in text mode with status 0 after ESC.
 */
#include <stdio.h>
#include <stdlib.h>
#include <conio.h>
#include <dos.h>
#include <math.h>

#define SCREEN_W 320
#define SCREEN_H 200
#define VGA_INPUT_STATUS 0x3DA
#define DAC_WRITE 0x3C8
#define DAC_DATA 0x3C9

typedef unsigned char byte;

byte far *vga = (byte far *)0xA0000000L;
byte palette[256][3];
int sine[256];

void set_mode(int mode)
{
    union REGS r;
    r.x.ax = mode;
    int86(0x10, &r, &r);
}

void wait_retrace(void)
{
    while (inportb(VGA_INPUT_STATUS) & 8)
        ;
    while (!(inportb(VGA_INPUT_STATUS) & 8))
        ;
}

void make_tables(void)
{
    int i;
    for (i = 0; i < 256; i++)
        sine[i] = (int)(sin(i * 2.0 * M_PI / 256.0) * 63.0);

    /* red -> yellow -> green -> blue -> red, 64 steps each */
    for (i = 0; i < 64; i++) {
        palette[i][0] = 63;        palette[i][1] = i;        palette[i][2] = 0;
        palette[i + 64][0] = 63 - i; palette[i + 64][1] = 63; palette[i + 64][2] = 0;
        palette[i + 128][0] = 0;   palette[i + 128][1] = 63 - i; palette[i + 128][2] = i;
        palette[i + 192][0] = i;   palette[i + 192][1] = 0;  palette[i + 192][2] = 63 - i;
    }
}

void load_palette(int shift)
{
    int i, c;
    outportb(DAC_WRITE, 0);
    for (i = 0; i < 256; i++) {
        c = (i + shift) & 255;
        outportb(DAC_DATA, palette[c][0]);
        outportb(DAC_DATA, palette[c][1]);
        outportb(DAC_DATA, palette[c][2]);
    }
}

void draw_plasma(void)
{
    unsigned int offset = 0;
    int x, y, value;

    for (y = 0; y < SCREEN_H; y++) {
        for (x = 0; x < SCREEN_W; x++) {
            value = sine[(x * 2) & 255] + sine[(y * 3) & 255]
                  + sine[(x + y) & 255] + sine[((x - y) * 2 + 512) & 255];
            vga[offset++] = (byte)((value >> 1) + 128);
        }
    }
}

void main(void)
{
    int shift = 0;
    long frames = 0;

    make_tables();
    set_mode(0x13);
    load_palette(0);
    draw_plasma();

    while (!kbhit() || getch() != 27) {
        wait_retrace();
        load_palette(++shift);
        frames++;
    }

    set_mode(0x03);
    printf("plasma: %ld frames, first pixel %u\n", frames, (unsigned)vga[0]);
}
