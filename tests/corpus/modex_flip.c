/* modex_flip.c - 320x240 "mode X": unchained 256 colours on the 480-line timing.
 *
 * Mode 13h, then chain-4 off, doubleword and word addressing off, the CRTC
 * reprogrammed for 480 lines (two scan lines a row) and the misc output set to
 * E3h, the way the tweaked-mode articles of the time did it.  Two pages at
 * 0000h and 4B00h; each frame a bar is drawn into the hidden page, which is
 * then shown by the start address during the retrace.  ESC quits.
 *
 * Check: the snapshot is 320x240 in three colours at most (background, bar,
 * nothing else) with the background blue at the top left; the frames come at
 * the 480-line rate, 59.94 a second; the run ends with status 0.
 */
#include <stdio.h>
#include <conio.h>
#include <dos.h>

#define SC_INDEX 0x3C4
#define CRTC_INDEX 0x3D4
#define MISC_OUTPUT 0x3C2
#define STATUS 0x3DA
#define PAGE_BYTES 19200u

typedef unsigned char byte;

byte far *vga = (byte far *)0xA0000000L;

static unsigned tweak[] = {
    0x0B06, 0x3E07, 0x4109, 0xEA10, 0xAC11, 0xDF12, 0x0014, 0xE715, 0x0616, 0xE317
};

void set_mode(int mode)
{
    union REGS r;
    r.x.ax = mode;
    int86(0x10, &r, &r);
}

void set_mode_x(void)
{
    unsigned i;
    set_mode(0x13);
    outport(SC_INDEX, 0x0604);          /* chain-4 off */
    outport(SC_INDEX, 0x0100);          /* synchronous reset while the clock changes */
    outportb(MISC_OUTPUT, 0xE3);
    outport(SC_INDEX, 0x0300);
    outportb(CRTC_INDEX, 0x11);         /* unprotect CRTC 0-7 */
    outportb(CRTC_INDEX + 1, inportb(CRTC_INDEX + 1) & 0x7F);
    for (i = 0; i < sizeof(tweak) / sizeof(tweak[0]); i++)
        outport(CRTC_INDEX, tweak[i]);
    outport(SC_INDEX, 0x0F02);          /* every plane */
    for (i = 0; i < 0x8000; i++)
        ((unsigned far *)vga)[i] = 0x0101;
}

void wait_retrace(void)
{
    while (inportb(STATUS) & 8)
        ;
    while (!(inportb(STATUS) & 8))
        ;
}

void show_page(unsigned offset)
{
    outport(CRTC_INDEX, 0x0C | (offset & 0xFF00));
    outport(CRTC_INDEX, 0x0D | (offset << 8));
}

void bar(unsigned page, int x, int y, int w, int h, byte colour)
{
    int i, j;
    for (j = y; j < y + h; j++)
        for (i = x; i < x + w; i++) {
            outport(SC_INDEX, 0x02 | (0x100 << (i & 3)));
            vga[page + j * 80 + (i >> 2)] = colour;
        }
}

int main(void)
{
    unsigned pages[2];
    int drawn_at[2];
    int frame = 0;

    pages[0] = 0;
    pages[1] = PAGE_BYTES;
    drawn_at[0] = drawn_at[1] = 0;
    set_mode_x();
    while (frame < 120) {
        int p = (frame + 1) & 1;
        unsigned hidden = pages[p];
        bar(hidden, drawn_at[p], 100, 40, 40, 1);   /* clear where it was on that page */
        drawn_at[p] = (frame * 2) % 280;
        bar(hidden, drawn_at[p], 100, 40, 40, 44);
        wait_retrace();
        show_page(hidden);
        frame++;
        if (kbhit() && getch() == 27)
            break;
    }
    set_mode(0x03);
    printf("modex_flip: %d frames\n", frame);
    return 0;
}
