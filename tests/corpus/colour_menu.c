/* colour_menu.c - a menu with a highlight bar, in text mode with attributes.
 *
 * A boxed window in the middle of the screen lists five colours, each
 * name written in its own colour on blue; the bar (black on light grey)
 * moves with the arrow keys and Enter chooses.  textattr, textcolor,
 * textbackground, window, gotoxy, cputs and getch draw and drive it; the
 * cursor is hidden with _setcursortype while the menu shows.
 *
 * Check: typed Down, Down, Up, Down, Down and Enter choose the fourth
 * entry ("you chose Red"), the bar's cells are black on light grey at the
 * end, and a name off the bar keeps its own colour.
 */
#include <conio.h>
#include <stdio.h>

#define ITEMS 5
#define LEFT 30
#define TOP 8
#define WIDTH 20

static char *names[ITEMS] = { "Blue", "Green", "Cyan", "Red", "Magenta" };
static int colours[ITEMS] = { LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA };

static void draw_item(int i, int lit)
{
    gotoxy(2, i + 2);
    if (lit) {
        textbackground(LIGHTGRAY);
        textcolor(BLACK);
    } else {
        textbackground(BLUE);
        textcolor(colours[i]);
    }
    cprintf(" %-16s ", names[i]);
}

static void draw_box(void)
{
    int row;

    window(LEFT, TOP, LEFT + WIDTH, TOP + ITEMS + 1);
    textattr(WHITE | (BLUE << 4));
    clrscr();
    for (row = 1; row <= ITEMS + 2; row++) {
        gotoxy(1, row);
        putch(row == 1 || row == ITEMS + 2 ? '+' : '|');
        gotoxy(WIDTH + 1, row);
        putch(row == 1 || row == ITEMS + 2 ? '+' : '|');
    }
}

int main(void)
{
    int chosen = 0, key, i;

    textmode(C80);
    textbackground(BLACK);
    clrscr();
    _setcursortype(_NOCURSOR);
    draw_box();
    for (i = 0; i < ITEMS; i++)
        draw_item(i, i == chosen);

    for (;;) {
        key = getch();
        if (key == 13)
            break;
        if (key != 0)
            continue;
        key = getch();           /* an extended key: its scan code */
        draw_item(chosen, 0);
        if (key == 72 && chosen > 0)
            chosen--;
        if (key == 80 && chosen < ITEMS - 1)
            chosen++;
        draw_item(chosen, 1);
    }

    window(1, 1, 80, 25);
    normvideo();
    _setcursortype(_NORMALCURSOR);
    gotoxy(1, 20);
    printf("you chose %s\n", names[chosen]);
    return 0;
}
