/* win.h - text windows with a double frame and a title */
#ifndef WIN_H
#define WIN_H
#include "types.h"

typedef struct window {
    int left, top, width, height;
    BYTE attr;
    char *title;
} WINDOW;

void win_open(WINDOW *w);
void win_print(WINDOW *w, int row, char *text);
void put_text(int col, int row, char *text, BYTE attr);

#endif
