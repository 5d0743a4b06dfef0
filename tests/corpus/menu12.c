/* menu12.c - a VGA 640 x 480 setup screen whose text is all the BIOS's.
 *
 * The kind of configuration screen an installer or a game's setup
 * program showed in mode 12h: a title printed with printf (DOS writes it
 * through the BIOS teletype, which draws the glyphs into the planes), a
 * list of choices drawn with INT 10h function 09h, the chosen one in
 * yellow on a blue bar (function 06h blanks the bar's row in blue, then
 * function 09h with bit 7 of the colour XORs the glyphs onto it), and
 * the arrow keys moving the bar.  Enter takes the choice.  Before it
 * leaves, it reads the title's first letter back with function 08h, as
 * programs that saved the screen's text did, and checks the pixel under
 * the bar with function 0Dh.
 *
 * Check: with Down twice and Enter, the console says it chose
 * "Sound Blaster", read back 'S' from the title and found blue (1) under
 * the bar; the snapshot before Enter shows the title in light grey
 * at the top left, the bar in blue on row 6 with yellow text, and the
 * other choices in light cyan on black.
 */
#include <conio.h>
#include <dos.h>
#include <stdio.h>

#define CHOICES 4
#define FIRST_ROW 4

static char *names[CHOICES] = {
    "No sound", "PC speaker", "Sound Blaster", "General MIDI"
};

static void locate(int row, int column)
{
    union REGS r;

    r.x.ax = 0x0200;
    r.x.bx = 0;                 /* page 0 */
    r.x.dx = (row << 8) | column;
    int86(0x10, &r, &r);
}

static void bar(int row, int colour)
{
    union REGS r;

    r.x.ax = 0x0600;            /* AL 0: blank the window */
    r.h.bh = colour;
    r.h.ch = row;
    r.h.cl = 8;
    r.h.dh = row;
    r.h.dl = 40;
    int86(0x10, &r, &r);
}

static void say(int row, int column, char *text, int colour)
{
    union REGS r;

    while (*text) {
        locate(row, column++);
        r.h.ah = 0x09;
        r.h.al = *text++;
        r.h.bh = 0;
        r.h.bl = colour;
        r.x.cx = 1;
        int86(0x10, &r, &r);
    }
}

static void draw_choice(int i, int chosen)
{
    int row = FIRST_ROW + i;

    if (i == chosen) {
        bar(row, 1);
        /* 09h draws on black; XOR (bit 7) puts yellow over the blue bar */
        say(row, 10, names[i], 0x80 | (14 ^ 1));
    } else {
        bar(row, 0);
        say(row, 10, names[i], 11);
    }
}

int main(void)
{
    union REGS r;
    int i, chosen = 0, key, first, under;

    r.x.ax = 0x0012;
    int86(0x10, &r, &r);
    printf("SETUP - choose your sound card\n");
    printf("Arrows move, Enter takes it");
    for (i = 0; i < CHOICES; i++)
        draw_choice(i, chosen);

    while ((key = getch()) != '\r') {
        if (key)
            continue;           /* only the arrows: 0, then the scan code */
        i = chosen;
        key = getch();
        if (key == 72 && chosen > 0)
            chosen--;               /* up */
        if (key == 80 && chosen < CHOICES - 1)
            chosen++;               /* down */
        if (i != chosen) {
            draw_choice(i, chosen);
            draw_choice(chosen, chosen);
        }
    }

    locate(0, 0);
    r.h.ah = 0x08;
    r.h.bh = 0;
    int86(0x10, &r, &r);
    first = r.h.al;

    r.h.ah = 0x0D;
    r.h.bh = 0;
    r.x.cx = 8 * 8;
    r.x.dx = (FIRST_ROW + chosen) * 16 + 15;
    int86(0x10, &r, &r);
    under = r.h.al;

    r.x.ax = 0x0003;
    int86(0x10, &r, &r);
    printf("chose %s\n", names[chosen]);
    printf("read back '%c', under the bar %d\n", first, under);
    return 0;
}
