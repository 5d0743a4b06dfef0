/* sorted_bars.c - a bar chart sorted with qsort and searched with bsearch,
 * the video mode set through the pseudo-registers as Turbo C allowed.
 *
 * Twelve bars of random heights (srand(5)) are kept in an array of
 * structs, sorted by height with qsort and a comparison of the usual
 * kind, and drawn left to right in mode 13h, set with _AX and
 * geninterrupt(0x10).  bsearch then finds the bar of the median height,
 * and the current mode is read back with INT 10h function 0Fh through
 * _AH and _AL.
 *
 * Check: the bars rise from left to right (the tallest is the last, the
 * pixel above the shortest is black); the console gives the mode read
 * back (19), the shortest and the tallest heights, where bsearch found the
 * median, and the colour of the first bar.
 */
#include <stdio.h>
#include <stdlib.h>
#include <dos.h>
#include <conio.h>

#define BARS 12

struct bar {
    int height;
    unsigned char colour;
};

struct bar bars[BARS];
unsigned char far *vga = (unsigned char far *)MK_FP(0xA000, 0);

int by_height(const void *a, const void *b)
{
    const struct bar *x = (const struct bar *)a;
    const struct bar *y = (const struct bar *)b;
    return x->height - y->height;
}

void draw_bar(int slot, struct bar *b)
{
    int x, y;
    for (y = 199; y > 199 - b->height; y--)
        for (x = slot * 26 + 4; x < slot * 26 + 24; x++)
            vga[y * 320 + x] = b->colour;
}

int main(void)
{
    int i, mode;
    struct bar key, *found;

    srand(5);
    for (i = 0; i < BARS; i++) {
        bars[i].height = rand() % 180 + 10;
        bars[i].colour = (unsigned char)(32 + i * 6);
    }
    qsort(bars, BARS, sizeof(struct bar), by_height);

    _AX = 0x0013;
    geninterrupt(0x10);
    _AH = 0x0F;
    geninterrupt(0x10);
    mode = _AL;

    for (i = 0; i < BARS; i++)
        draw_bar(i, &bars[i]);

    key.height = bars[BARS / 2].height;
    found = (struct bar *)bsearch(&key, bars, BARS, sizeof(struct bar), by_height);
    getch();
    _AX = 0x0003;
    geninterrupt(0x10);
    printf("mode %d shortest %d tallest %d median at %d colour %d\n", mode, bars[0].height,
           bars[BARS - 1].height, found ? (int)(found - bars) : -1, bars[0].colour);
    return 0;
}
