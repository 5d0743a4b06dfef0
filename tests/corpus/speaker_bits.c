/* speaker_bits.c - a square wave made by hand on the speaker's data bit.
 *
 * A quarter of a second after its title, the timer is set to 8000
 * interrupts a second and an INT 8 handler flips bit 1 of port 61h every
 * 8th of them (a 500 Hz wave) for half a second, then every 4th (1000 Hz)
 * for another half, with counter 2's gate (bit 0) held low, as the
 * one-bit sample players of the time drove the cone.
 * The BIOS still gets its 18.2 ticks a second from the handler.
 *
 * Check: the sound is a tone of 1193182 / (16 x 149) = 500.5 Hz from the
 * handler's first flip on, then 1001 Hz from the moment the program
 * halved the wave; the program counts 8000 interrupts.
 */
#include <stdio.h>
#include <dos.h>

#define DIVISOR 149                     /* 1193182 / 149 = 8008 Hz */

void interrupt (*old_int8)(void);
volatile unsigned long ticks = 0;
volatile unsigned half = 8;             /* interrupts a half wave */
volatile unsigned count = 0;
volatile int playing = 1;
unsigned long bios_share = 0;

void interrupt speaker_handler(void)
{
    unsigned char port;

    ticks++;
    if (playing && ++count >= half) {
        count = 0;
        port = inportb(0x61);
        outportb(0x61, (port ^ 0x02) & 0xFE);
    }
    bios_share += DIVISOR;
    if (bios_share >= 65536L) {
        bios_share -= 65536L;
        old_int8();                     /* the BIOS acknowledges */
    } else {
        outportb(0x20, 0x20);
    }
}

void set_rate(unsigned divisor)
{
    outportb(0x43, 0x36);
    outportb(0x40, divisor & 0xFF);
    outportb(0x40, divisor >> 8);
}

int main(void)
{
    printf("speaker bits: 500 Hz, then 1000 Hz\n");
    delay(250);
    old_int8 = getvect(8);
    disable();
    setvect(8, speaker_handler);
    set_rate(DIVISOR);
    enable();

    while (ticks < 4000)
        ;
    half = 4;
    while (ticks < 8000)
        ;
    playing = 0;
    outportb(0x61, inportb(0x61) & 0xFC);

    disable();
    set_rate(0);
    setvect(8, old_int8);
    enable();
    printf("ticks %lu\n", ticks);
    return 0;
}
