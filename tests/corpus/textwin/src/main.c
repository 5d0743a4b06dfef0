/* main.c - text windows, the program split into src\ and include\ as its
 * makefile had it: globals.h defines the globals here (MAIN_MODULE) and
 * declares them extern in win.c; the headers are included as DOS users
 * wrote them ("..\include\win.h", "..\INCLUDE\TYPES.H").  Three framed
 * windows with shadows are drawn over a grey desktop in text mode 3; a key
 * ends the program, which puts the cursor on the last row and says how
 * many windows it opened and what the first window's corner cell holds.
 *
 * Check: the exit status is 3 (the windows); the console says
 * "windows 3" and "corner 1FC9" (a double corner, white on blue); in the
 * final picture the first window's inside is blue (0,0,170) and the
 * desktop light grey (170,170,170).
 */
#include <stdio.h>
#include <conio.h>
#include <dos.h>
#define MAIN_MODULE
#include "..\include\globals.h"
#include "..\INCLUDE\TYPES.H"
#include "..\include\win.h"

WINDOW windows[] = {
    { 2, 2, 36, 8, ATTR(WHITE, BLUE), "Files" },
    { 30, 8, 40, 10, ATTR(BLACK, CYAN), "Editor" },
    { 10, 15, 30, 6, ATTR(YELLOW, RED), "Message" },
};

static void video_mode(int mode)
{
    union REGS r;

    r.x.ax = mode;
    int86(0x10, &r, &r);
}

static void cursor_to(int col, int row)
{
    union REGS r;

    r.h.ah = 2;
    r.h.bh = 0;
    r.h.dl = col;
    r.h.dh = row;
    int86(0x10, &r, &r);
}

int main(void)
{
    int i;

    video_mode(3);
    screen = (WORD far *)MK_FP(0xB800, 0);
    columns = 80;
    for (i = 0; i < 80 * 25; i++)
        screen[i] = CELL(' ', ATTR(BLACK, LIGHTGRAY));
    for (i = 0; i < sizeof windows / sizeof windows[0]; i++)
        win_open(&windows[i]);
    win_print(&windows[0], 0, "MAIN.C    WIN.C");
    win_print(&windows[0], 1, "GLOBALS.H WIN.H TYPES.H");
    win_print(&windows[1], 2, "Press a key.");
    win_print(&windows[2], 1, "Three windows open.");
    getch();
    cursor_to(0, 24);
    printf("windows %d corner %04X", windows_open, screen[2 * 80 + 2]);
    return windows_open;
}
