/* modex_stars.c - an unchained 320x200 "mode X" starfield with page flips.
 *
 * Mode 13h is unchained (sequencer memory mode, CRTC underline and mode
 * control), giving four planes and room for two pages.  Each frame draws
 * 200 stars into the hidden page through the Map Mask, then shows it by
 * moving the CRTC start address during the display and waiting for the
 * retrace.  Written the Microsoft way: _far, outp/inp, a far pointer made
 * from an integer.
 *
 * Check: the snapshots at 1 s and 1.2 s differ (the stars move), each is
 * 320x200 with stars in several greys, and the console says how many
 * flips it made before ESC at 2 s (one a retrace at 70 Hz: 141).
 */
#include <stdio.h>
#include <conio.h>
#include <dos.h>
#include <stdlib.h>

#define SC_INDEX 0x3C4
#define CRTC_INDEX 0x3D4
#define INPUT_STATUS 0x3DA
#define MAP_MASK 2
#define MEMORY_MODE 4
#define PAGE_BYTES 16000u    /* 320 * 200 / 4 */
#define STARS 200

struct star { int x, y, z; };

struct star stars[STARS];
unsigned char _far *vram = (unsigned char _far *)0xA0000000L;
unsigned int page_offset[2] = { 0, PAGE_BYTES };

void set_mode_x(void)
{
    union REGS r;
    r.x.ax = 0x0013;
    int86(0x10, &r, &r);

    outpw(SC_INDEX, 0x0604);        /* chain-4 off */
    outpw(CRTC_INDEX, 0x0014);      /* underline location: byte mode off */
    outpw(CRTC_INDEX, 0xE317);      /* mode control: byte mode on */
    outpw(SC_INDEX, 0x0F02);        /* all planes */
    _fmemset(vram, 0, 0xFFFF);
}

void put_pixel(unsigned page, int x, int y, unsigned char colour)
{
    outp(SC_INDEX, MAP_MASK);
    outp(SC_INDEX + 1, 1 << (x & 3));
    vram[page + y * 80 + (x >> 2)] = colour;
}

void clear_page(unsigned page)
{
    outpw(SC_INDEX, 0x0F02);
    _fmemset(vram + page, 0, PAGE_BYTES);
}

void show_page(unsigned page)
{
    while (inp(INPUT_STATUS) & 1)   /* wait for the display, not the border */
        ;
    outpw(CRTC_INDEX, 0x0C | (page & 0xFF00));
    outpw(CRTC_INDEX, 0x0D | (page << 8));
    while (!(inp(INPUT_STATUS) & 8))
        ;
}

void new_star(struct star *s)
{
    s->x = random(320) - 160;
    s->y = random(200) - 100;
    s->z = random(255) + 1;
}

int main()
{
    int i, page = 1, flips = 0;
    struct star *s;

    srand(42);
    for (i = 0; i < STARS; i++)
        new_star(&stars[i]);
    set_mode_x();

    for (;;) {
        if (kbhit() && getch() == 27)
            break;
        clear_page(page_offset[page]);
        for (i = 0, s = stars; i < STARS; i++, s++) {
            int sx, sy;
            s->z -= 2;
            if (s->z <= 0)
                new_star(s);
            sx = 160 + (s->x * 64) / s->z;
            sy = 100 + (s->y * 64) / s->z;
            if (sx < 0 || sx >= 320 || sy < 0 || sy >= 200) {
                new_star(s);
                continue;
            }
            put_pixel(page_offset[page], sx, sy, (unsigned char)(31 - s->z / 16));
        }
        show_page(page_offset[page]);
        page ^= 1;
        flips++;
    }

    {
        union REGS r;
        r.x.ax = 0x0003;
        int86(0x10, &r, &r);
    }
    printf("flips %d\n", flips);
    return 0;
}
