/* tick_again.c - a user tick handler that raises its own vector.
 *
 * The program hooks INT 1Ch to count ticks and draws one column of a bar
 * in mode 13h for each.  From the second second on the handler means to
 * pass each tick on, but raises INT 1Ch again with int86 instead of
 * calling the vector it saved: on a PC the handler then nests in itself
 * until the stack runs over and the program dies.
 *
 * Check: the run ends with exit status 1 and a message that names the
 * loop (INT 1Ch -> INT 1Ch); the picture taken at 0.5 s stays, the one
 * asked for at the end is not written, and no temporary file is left
 * behind: the folder holds a.png alone.
 */
#include <stdio.h>
#include <dos.h>
#include <conio.h>

#define TICKS_ALONE 18

void interrupt (*old_tick)(void);
volatile unsigned ticks;

void interrupt new_tick(void)
{
    union REGS regs;

    ticks++;
    if (ticks > TICKS_ALONE) {
        /* "Pass it on": but 1Ch is now this very handler. */
        regs.x.ax = 0;
        int86(0x1C, &regs, &regs);
    }
}

void set_mode(int mode)
{
    union REGS regs;

    regs.x.ax = mode;
    int86(0x10, &regs, &regs);
}

void draw_column(unsigned column, unsigned char colour)
{
    unsigned char far *screen = (unsigned char far *)MK_FP(0xA000, 0);
    unsigned row;

    for (row = 80; row < 120; row++)
        screen[row * 320 + column * 4] = colour;
}

int main(void)
{
    unsigned drawn = 0;

    set_mode(0x13);
    old_tick = getvect(0x1C);
    setvect(0x1C, new_tick);

    while (drawn < 200) {
        if (ticks != drawn) {
            drawn++;
            draw_column(drawn % 80, (unsigned char)(32 + drawn % 16));
        }
        delay(5);
    }

    setvect(0x1C, old_tick);
    set_mode(0x03);
    printf("drew %u ticks\n", drawn);
    return 0;
}
