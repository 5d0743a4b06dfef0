/* text_cells.c - a text-mode screen written as an array of character and
 * attribute cells through a far pointer to a struct, with a pop-up message
 * saved and restored under it.
 *
 * The screen at B800:0000 is 80 x 25 cells of { char, attribute }.  The
 * program fills it with a pattern, draws a title row, then saves the cells
 * under a message box into a near array of the same struct, draws the box,
 * and after a key puts the saved cells back.
 *
 * Check: the title "CELLS" is at row 0, column 2 in yellow on blue; after
 * the key the box is gone (the cell at row 10, column 30 is the pattern's
 * '.' in grey again); the console gives the count of cells whose attribute
 * is 0x1E and the characters read back from the box before it went.
 */
#include <stdio.h>
#include <conio.h>
#include <dos.h>
#include <string.h>

#define COLS 80
#define ROWS 25

struct cell {
    unsigned char ch, attr;
};

struct cell far *screen;
struct cell saved[8][30];

void put_text(int row, int col, char *text, unsigned char attr)
{
    struct cell far *at = &screen[row * COLS + col];
    while (*text) {
        at->ch = *text++;
        at->attr = attr;
        at++;
    }
}

void save_area(int row, int col, int h, int w)
{
    int r, c;
    for (r = 0; r < h; r++)
        for (c = 0; c < w; c++)
            saved[r][c] = screen[(row + r) * COLS + col + c];
}

void restore_area(int row, int col, int h, int w)
{
    int r, c;
    for (r = 0; r < h; r++)
        for (c = 0; c < w; c++)
            screen[(row + r) * COLS + col + c] = saved[r][c];
}

void box(int row, int col, int h, int w, unsigned char attr)
{
    int r, c;
    for (r = 0; r < h; r++)
        for (c = 0; c < w; c++) {
            screen[(row + r) * COLS + col + c].ch = (r == 0 || r == h - 1) ? '-' : (c == 0 || c == w - 1) ? '|' : ' ';
            screen[(row + r) * COLS + col + c].attr = attr;
        }
}

int main(void)
{
    int i, blue_yellow = 0;
    char seen[6];

    screen = MK_FP(0xB800, 0);
    for (i = 0; i < COLS * ROWS; i++) {
        screen[i].ch = '.';
        screen[i].attr = 0x07;
    }
    for (i = 0; i < COLS; i++) {
        screen[i].ch = ' ';
        screen[i].attr = 0x1E;
    }
    put_text(0, 2, "CELLS", 0x1E);

    save_area(8, 25, 8, 30);
    box(8, 25, 8, 30, 0x4F);
    put_text(11, 30, "Press a key", 0x4F);
    for (i = 0; i < 5; i++)
        seen[i] = screen[11 * COLS + 30 + i].ch;
    seen[5] = '\0';
    getch();
    restore_area(8, 25, 8, 30);

    for (i = 0; i < COLS * ROWS; i++)
        if (screen[i].attr == 0x1E)
            blue_yellow++;
    gotoxy(1, 20);
    printf("cells %d box %s size %d\n", blue_yellow, seen, (int)sizeof(struct cell));
    return 0;
}
