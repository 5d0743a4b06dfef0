/* win.c - drawing text windows straight into the text page */
#include <string.h>
#include "..\include\globals.h"
#include "..\include\win.h"

void put_text(int col, int row, char *text, BYTE attr)
{
    WORD far *cell = screen + row * columns + col;

    while (*text)
        *cell++ = CELL(*text++, attr);
}

void win_open(WINDOW *w)
{
    int x, y, right = w->left + w->width - 1, bottom = w->top + w->height - 1;
    int title_at;

    for (y = w->top; y <= bottom; y++)
        for (x = w->left; x <= right; x++) {
            BYTE ch = ' ';
            if (y == w->top || y == bottom)
                ch = 0xCD;
            if (x == w->left || x == right)
                ch = 0xBA;
            if (y == w->top && x == w->left) ch = 0xC9;
            if (y == w->top && x == right) ch = 0xBB;
            if (y == bottom && x == w->left) ch = 0xC8;
            if (y == bottom && x == right) ch = 0xBC;
            screen[y * columns + x] = CELL(ch, w->attr);
        }
    /* a drop shadow: the cells right of and below the window go dark */
    for (y = w->top + 1; y <= bottom + 1; y++)
        screen[y * columns + right + 1] = CELL(' ', ATTR(BLACK, BLACK));
    for (x = w->left + 1; x <= right + 1; x++)
        screen[(bottom + 1) * columns + x] = CELL(' ', ATTR(BLACK, BLACK));
    title_at = w->left + (w->width - (int)strlen(w->title) - 2) / 2;
    put_text(title_at, w->top, " ", w->attr);
    put_text(title_at + 1, w->top, w->title, w->attr);
    put_text(title_at + 1 + strlen(w->title), w->top, " ", w->attr);
    windows_open++;
}

void win_print(WINDOW *w, int row, char *text)
{
    put_text(w->left + 2, w->top + 1 + row, text, w->attr);
}
