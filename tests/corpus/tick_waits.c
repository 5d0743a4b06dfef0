/* tick_waits.c - the ways programs of the time waited for their timer
 * handler: an empty block, a do-nothing do loop on an array element, a
 * busy loop that counts, and an endless for with a break.
 *
 * INT 08h is hooked (the old handler chained); the handler counts ticks in
 * a struct and a long, raises a flag in an array at tick 10, and a bar of
 * the screen grows one cell a tick.  The main line waits for tick 5, then
 * for the flag, then three more ticks while counting its spins, then in
 * `for (;;) if (...) break;` for tick 20, and puts the vector back.
 *
 * Check: the run ends by itself (each wait takes machine turns); the
 * console gives 20 ticks, the flag, and that the busy loop spun; the bar
 * at the top row is 20 cells long (the cell at column 19 is green, the one
 * at column 20 is not).
 */
#include <dos.h>
#include <stdio.h>
#include <conio.h>

void interrupt (*old_timer)(void);

struct {
    volatile int started;
    volatile unsigned count;
} clock_state;

volatile unsigned char flags[4];
volatile long ticks;
unsigned far *text = (unsigned far *)MK_FP(0xB800, 0);

void interrupt timer(void)
{
    ticks++;
    if (clock_state.count < 20)
        text[clock_state.count] = 0x2ADB;
    clock_state.count++;
    if (clock_state.count == 5)
        clock_state.started = 1;
    if (clock_state.count == 10)
        flags[2] = 1;
    old_timer();
}

int main(void)
{
    long start;
    int spins = 0;

    clrscr();
    old_timer = getvect(8);
    setvect(8, timer);

    while (clock_state.started == 0) {
    }
    do
        ;
    while (!flags[2]);
    start = ticks;
    while (ticks < start + 3)
        spins++;
    for (;;)
        if (clock_state.count >= 20)
            break;

    setvect(8, old_timer);
    gotoxy(1, 3);
    printf("ticks %u flag %d spun %d\n", clock_state.count, flags[2], spins > 0);
    return 0;
}
