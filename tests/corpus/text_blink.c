/* text_blink.c - a text screen with blinking characters and the cursor.
 *
 * Mode 03h, 80x25.  A title line in white on blue, a warning whose attribute
 * has bit 7 set (blinking, as the attribute controller's mode control leaves
 * it after a mode set), and the cursor under it.  The VGA blinks the cursor
 * every 8 frames and blinking characters every 16.  Runs two seconds.
 *
 * Check: snapshots a quarter of a second apart (17 frames, across a blink
 * of the characters) differ, and ones 32 frames apart are the same; the
 * screen is 720x400 at 70 frames a second.
 */
#include <stdio.h>
#include <dos.h>
#include <conio.h>

unsigned far *text = (unsigned far *)0xB8000000L;

void set_mode(int mode)
{
    union REGS r;
    r.x.ax = mode;
    int86(0x10, &r, &r);
}

void put(int row, int col, char *s, int attr)
{
    unsigned far *p = text + row * 80 + col;
    while (*s)
        *p++ = (unsigned)(attr << 8) | (unsigned char)*s++;
}

void cursor_at(int row, int col)
{
    union REGS r;
    r.h.ah = 2;
    r.h.bh = 0;
    r.h.dh = row;
    r.h.dl = col;
    int86(0x10, &r, &r);
}

int main(void)
{
    int col;
    set_mode(0x03);
    for (col = 0; col < 80; col++)
        text[col] = 0x1F20;
    put(0, 30, "SYSTEM MONITOR", 0x1F);
    put(10, 20, "*** WARNING: TEMPERATURE HIGH ***", 0x8C);
    put(12, 20, "Press any key to acknowledge.", 0x07);
    cursor_at(13, 20);
    delay(2000);
    return 0;
}
