/* siren.c - a two-tone siren on counter 2, twenty seconds or until a key.
 *
 * Counter 2 is set to a square wave once; after that the program only
 * writes a new count every 250 ms, low byte then high byte, with no
 * control byte in between.  The timer keeps its wave running and takes a
 * new count at the end of the wave under way, so the tone changes pitch
 * without a break or a click.
 *
 * Check: the sound holds 600 Hz, then 800 Hz, then 600 Hz again, each
 * for its quarter of a second, with no silence between them.
 */
#include <stdio.h>
#include <conio.h>
#include <dos.h>

#define PIT_HZ 1193182L
#define LOW_HZ 600
#define HIGH_HZ 800
#define STEP_MS 250
#define STEPS 80                        /* 20 seconds */

void set_count(unsigned hz)
{
    unsigned count = (unsigned)(PIT_HZ / hz);

    outportb(0x42, count & 0xFF);
    outportb(0x42, count >> 8);
}

int main(void)
{
    int step, high = 0;

    outportb(0x43, 0xB6);               /* counter 2, both bytes, mode 3 */
    set_count(LOW_HZ);
    outportb(0x61, inportb(0x61) | 0x03);
    for (step = 0; step < STEPS && !kbhit(); step++) {
        delay(STEP_MS);
        high = !high;
        set_count(high ? HIGH_HZ : LOW_HZ);
    }
    outportb(0x61, inportb(0x61) & 0xFC);
    if (kbhit())
        getch();
    printf("siren: %d steps\n", step);
    return 0;
}
