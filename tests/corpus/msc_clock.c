/* msc_clock.c - a clock on the user timer tick, the Microsoft C way.
 *
 * _dos_getvect/_dos_setvect on INT 1Ch, a handler declared
 * `void _interrupt _far`, the old vector kept in a pointer of the same
 * type and reached with _chain_intr, _disable/_enable around the update,
 * and a text-mode clock drawn through a _far pointer.  It runs until the
 * handler has counted 91 ticks (5 seconds), then prints its own count and
 * the BIOS's.
 *
 * Check: the console says "ticks 91 bios 91" (the chain kept the BIOS
 * tick count going with the program's), the screen shows "00:05" at the
 * top right, and the exit status is 0.
 */
#include <stdio.h>
#include <dos.h>
#include <conio.h>

void (_interrupt _far *old_user_tick)(void);
volatile unsigned long user_ticks;
volatile int seconds_changed;

void _interrupt _far user_tick(void)
{
    user_ticks++;
    if (user_ticks % 18 == 0)
        seconds_changed = 1;
    _chain_intr(old_user_tick);
}

void show_time(unsigned long ticks)
{
    unsigned int _far *screen = (unsigned int _far *)0xB8000000L;
    char text[6];
    unsigned seconds = (unsigned)(ticks * 10 / 182);
    int i;

    sprintf(text, "%02u:%02u", seconds / 60, seconds % 60);
    for (i = 0; i < 5; i++)
        screen[75 + i] = 0x0A00 | (unsigned char)text[i];
}

int main(void)
{
    unsigned long _far *bios_count = (unsigned long _far *)0x0040006CL;
    unsigned long start_bios, now;

    _clearscreen_compatible:
    clrscr();
    start_bios = *bios_count;
    old_user_tick = _dos_getvect(0x1C);
    _dos_setvect(0x1C, user_tick);

    for (;;) {
        _disable();
        now = user_ticks;
        _enable();
        if (now >= 91)
            break;
        if (seconds_changed) {
            seconds_changed = 0;
            show_time(now);
        }
    }
    show_time(now);

    _dos_setvect(0x1C, old_user_tick);
    gotoxy(1, 3);
    printf("ticks %lu bios %lu\n", now, *bios_count - start_bios);
    return 0;
}
