/* pit_profile.c - timing finer than a tick, as profilers and sound
 * drivers of the time did it.
 *
 * Counter 0 is set to mode 2 (the BIOS leaves it in mode 3, which counts
 * down by twos, twice a tick), and a time in PIT clocks is the tick count
 * and the latched count together.  With it the program times delay(10)
 * and a 10 ms wait on counter 2 in mode 0, started by its gate (port 61h
 * bit 0) with the speaker off and ended when port 61h bit 5 goes high.
 * It asks the read-back command which mode counter 0 is in, and puts
 * the BIOS's mode 3 back at the end.
 *
 * Check: both waits come out at 10 ms, counter 0 says mode 2, and the
 * latched counts fall within a tick.
 */
#include <stdio.h>
#include <dos.h>

#define PIT_HZ 1193182L

unsigned long far *bios_ticks = (unsigned long far *)MK_FP(0x40, 0x6C);

unsigned latch_counter0(void)
{
    unsigned lo, hi;

    disable();
    outportb(0x43, 0x00);               /* counter latch, counter 0 */
    lo = inportb(0x40);
    hi = inportb(0x40);
    enable();
    return (hi << 8) | lo;
}

/* PIT clocks since the tick count was 0 (mode 2: 65536 a tick) */
unsigned long pit_time(void)
{
    unsigned long before, after;
    unsigned count;

    do {
        before = *bios_ticks;
        count = latch_counter0();
        after = *bios_ticks;
    } while (before != after);
    return before * 65536L + (unsigned)(0u - count);
}

void gate_wait(unsigned clocks)
{
    unsigned char port_b = inportb(0x61) & ~0x03;

    outportb(0x61, port_b);             /* gate low, speaker off */
    outportb(0x43, 0xB0);               /* counter 2, lsb then msb, mode 0 */
    outportb(0x42, clocks & 0xFF);
    outportb(0x42, clocks >> 8);
    outportb(0x61, port_b | 0x01);      /* gate high: count */
    while ((inportb(0x61) & 0x20) == 0)
        ;
    outportb(0x61, port_b);
}

unsigned mode_of_counter0(void)
{
    outportb(0x43, 0xE2);               /* read-back: status of counter 0 */
    return (inportb(0x40) >> 1) & 7;
}

unsigned ms(unsigned long clocks)
{
    return (unsigned)((clocks * 10 + 5966) / 11932);
}

int main(void)
{
    unsigned long start, took;
    unsigned first, second;

    disable();
    outportb(0x43, 0x34);               /* counter 0, lsb then msb, mode 2 */
    outportb(0x40, 0);
    outportb(0x40, 0);
    enable();
    printf("counter 0 in mode %u\n", mode_of_counter0());

    first = latch_counter0();
    second = latch_counter0();
    printf("counts fall: %s\n", second < first ? "yes" : "no");

    start = pit_time();
    delay(10);
    took = pit_time() - start;
    printf("delay(10) %u ms\n", ms(took));

    start = pit_time();
    gate_wait((unsigned)(PIT_HZ / 100));
    took = pit_time() - start;
    printf("gate wait %u ms\n", ms(took));

    disable();
    outportb(0x43, 0x36);               /* as the BIOS had it */
    outportb(0x40, 0);
    outportb(0x40, 0);
    enable();
    printf("counter 0 in mode %u again\n", mode_of_counter0());
    return 0;
}
