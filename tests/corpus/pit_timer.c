/* pit_timer.c - the PIT reprogrammed to 100 Hz with an INT 8 handler.
 *
 * The handler counts its own ticks and calls the BIOS's handler every
 * 5.49th time (keeping the time of day right, as careful programs did).
 * The main loop waits for the count to move with an empty busy loop, then
 * moves a bar across mode 13h once per hundredth of a second.
 *
 * Check: after 2 s of emulated time it has seen 200 ticks (the console
 * says "ticks 200"), the BIOS clock moved 36 or 37 ticks, and the bar is
 * at x = 200 in the last picture.
 */
#include <stdio.h>
#include <dos.h>

#define PIT_HZ 1193182L
#define RATE 100

void interrupt (*old_int8)(void);
volatile unsigned long ticks = 0;
volatile unsigned bios_share = 0;

void interrupt timer_handler(void)
{
    ticks++;
    bios_share += 1193182L / RATE / 64;   /* in 1/1024ths of a BIOS tick */
    if (bios_share >= 1024) {
        bios_share -= 1024;
        old_int8();                       /* the BIOS acknowledges */
    } else {
        outportb(0x20, 0x20);
    }
}

void set_timer(unsigned divisor)
{
    disable();
    outportb(0x43, 0x36);
    outportb(0x40, divisor & 0xFF);
    outportb(0x40, divisor >> 8);
    enable();
}

int main(void)
{
    union REGS r;
    unsigned char far *screen = MK_FP(0xA000, 0);
    unsigned long far *clock = MK_FP(0x40, 0x6C);
    unsigned long last, bios_start;
    int x = 0, y;

    r.x.ax = 0x13;
    int86(0x10, &r, &r);

    old_int8 = getvect(8);
    setvect(8, timer_handler);
    set_timer((unsigned)(PIT_HZ / RATE));
    bios_start = *clock;

    while (ticks < 200) {
        last = ticks;
        while (ticks == last)
            ;
        for (y = 90; y < 110; y++)
            screen[y * 320 + x] = 15;
        x++;
    }

    set_timer(0);
    setvect(8, old_int8);
    printf("ticks %lu bios %lu x %d\n", ticks, *clock - bios_start, x);
    return 0;
}
