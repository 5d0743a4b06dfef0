/* keymenu.c - a text-mode menu driven by the program's own INT 9 handler.
 *
 * The handler reads the scan code from port 60h, acknowledges the keyboard
 * through port 61h, keeps a table of which keys are down, and sends the
 * EOI itself; it never calls the BIOS.  The menu is drawn with direct
 * writes to B800:0000 (the bar in inverse video) and the main loop only
 * watches a flag the handler sets, with an empty busy-wait.
 *
 * Check: with down, down, enter typed, the console says "chose Load game"
 * (the third item), the exit status is 3, and the last picture is the text
 * screen with the bar (white on black, attribute 70h) on row 12.
 */
#include <stdio.h>
#include <dos.h>

#ifdef __cplusplus
#define __CPPARGS ...
#else
#define __CPPARGS
#endif

#define KEY_UP 0x48
#define KEY_DOWN 0x50
#define KEY_ENTER 0x1C
#define KEY_ESC 0x01
#define ITEMS 4

void interrupt (*old_keyboard)(__CPPARGS);
volatile unsigned char key_down[128];
volatile unsigned char last_make = 0;
volatile int key_count = 0;

char *items[ITEMS] = { "New game", "Options", "Load game", "Quit" };
unsigned int far *text = (unsigned int far *)0xB8000000L;

void interrupt keyboard_handler(__CPPARGS)
{
    unsigned char code = inportb(0x60);
    unsigned char control = inportb(0x61);

    outportb(0x61, control | 0x80);     /* acknowledge, as on the XT */
    outportb(0x61, control);
    if (code & 0x80) {
        key_down[code & 0x7F] = 0;
    } else {
        key_down[code] = 1;
        last_make = code;
        key_count++;
    }
    outportb(0x20, 0x20);
}

void put_text(int row, int col, char *s, unsigned char attr)
{
    unsigned int far *cell = text + row * 80 + col;
    while (*s)
        *cell++ = ((unsigned)attr << 8) | (unsigned char)*s++;
}

void clear_row(int row, unsigned char attr)
{
    int col;
    for (col = 0; col < 80; col++)
        text[row * 80 + col] = ((unsigned)attr << 8) | ' ';
}

void draw_menu(int chosen)
{
    int i;
    for (i = 0; i < ITEMS; i++) {
        unsigned char attr = (i == chosen) ? 0x70 : 0x07;
        clear_row(10 + i, 0x07);
        put_text(10 + i, 30, "                    ", attr);
        put_text(10 + i, 32, items[i], attr);
    }
}

int main(void)
{
    int chosen = 0, seen = 0;
    union REGS r;

    r.x.ax = 0x0003;
    int86(0x10, &r, &r);
    put_text(8, 30, "== MAIN MENU ==", 0x0F);
    draw_menu(chosen);

    old_keyboard = getvect(9);
    setvect(9, keyboard_handler);

    for (;;) {
        while (key_count == seen)
            ;
        seen = key_count;
        if (last_make == KEY_ESC) {
            chosen = -1;
            break;
        }
        if (last_make == KEY_ENTER)
            break;
        if (last_make == KEY_DOWN && chosen < ITEMS - 1)
            chosen++;
        if (last_make == KEY_UP && chosen > 0)
            chosen--;
        draw_menu(chosen);
    }

    setvect(9, old_keyboard);
    r.h.ah = 0x02;              /* cursor below the menu */
    r.h.bh = 0;
    r.h.dh = 16;
    r.h.dl = 0;
    int86(0x10, &r, &r);
    if (chosen < 0) {
        printf("escaped\n");
        return 0;
    }
    printf("chose %s\n", items[chosen]);
    return chosen + 1;
}
