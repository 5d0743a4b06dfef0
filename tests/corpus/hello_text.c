/* hello_text.c - text mode straight into video memory, and printf beside it.
 *
 * A far pointer to unsigned ints at B800:0000 writes character/attribute
 * words, "HELLO, WORLD" yellow on blue at row 5 column 10; the BIOS tick
 * count is read as a far unsigned long at 0040:006C.  printf reports what
 * it saw, on the same screen.
 *
 * Check: the console text holds "cells 12", "coloured 12" and "ticks ok", the picture at
 * the end is the 720x400 text screen with the yellow-on-blue cells, and
 * the exit status is 7 (main's return value).
 */
#include <stdio.h>
#include <dos.h>
#include <conio.h>

#define ROW 5
#define COL 10
#define ATTR 0x1E

unsigned far *screen;
unsigned long far *bios_ticks = (unsigned long far *)MK_FP(0x0040, 0x006C);

int put_string(row, col, s, attr)
int row, col;
char *s;
int attr;
{
    unsigned far *p = screen + row * 80 + col;
    int n = 0;

    while (*s) {
        *p++ = (attr << 8) | (unsigned char)*s++;
        n++;
    }
    return n;
}

/* The count of cells that hold attr, over the whole screen. */
int count_cells(attr)
int attr;
{
    int i, n = 0;
    for (i = 0; i < 80 * 25; i++)
        if ((screen[i] >> 8) == attr)
            n++;
    return n;
}

int main(void)
{
    unsigned long start, now;
    int cells;

    screen = MK_FP(0xB800, 0);
    clrscr();
    cells = put_string(ROW, COL, "HELLO, WORLD", ATTR);

    start = *bios_ticks;
    delay(500);
    now = *bios_ticks;

    gotoxy(1, 1);
    printf("cells %d\n", cells);
    if (now - start >= 8 && now - start <= 10 && now < 0x1800B0L)
        printf("ticks ok (%lu)\n", now - start);
    else
        printf("ticks wrong: %lu %lu\n", start, now);
    printf("cell %04X\n", screen[ROW * 80 + COL]);
    printf("coloured %d\n", count_cells(ATTR));
    return 7;
}
