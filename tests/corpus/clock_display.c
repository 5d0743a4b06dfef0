/* clock_display.c - a clock in the corner of a text screen.
 *
 * Reads the time and date as programs of the time did, every way there
 * was: DOS's gettime and getdate, the BIOS tick count through biostime,
 * the C library's time() and clock(), and the real-time clock through
 * INT 1Ah.  It shows HH:MM:SS in yellow on red in the top right corner,
 * redrawn each time the second changes, until three seconds have passed
 * by clock(), then says what each source said.
 *
 * Check: started at 23:59:58.5 (--start-time), the clock passes midnight:
 * the console shows "start 23:59:58", "end 00:00:01", "seconds 3",
 * "ticks wrapped at midnight", "date 1993-01-02" (the machine's date
 * moved on), "rtc 00:00" and "redrawn 4"; the corner cell at the end is
 * on red.
 */
#include <bios.h>
#include <conio.h>
#include <dos.h>
#include <stdio.h>
#include <time.h>

static void show(t)
struct time *t;
{
    gotoxy(73, 1);
    textattr(YELLOW | (RED << 4));
    cprintf("%02d:%02d:%02d", t->ti_hour, t->ti_min, t->ti_sec);
}

int main()
{
    struct time start, now;
    struct date today;
    union REGS r;
    clock_t began;
    time_t t0, t1;
    long ticks0, ticks1;
    int last = -1, redrawn = 0;

    clrscr();
    gettime(&start);
    ticks0 = biostime(0, 0L);
    t0 = time(NULL);
    began = clock();
    while ((clock() - began) / CLK_TCK < 3) {
        gettime(&now);
        if (now.ti_sec != last) {
            show(&now);
            last = now.ti_sec;
            redrawn++;
        }
    }
    t1 = time(NULL);
    ticks1 = biostime(0, 0L);
    getdate(&today);
    r.h.ah = 0x02;
    int86(0x1A, &r, &r);

    normvideo();
    gotoxy(1, 3);
    printf("start %02d:%02d:%02d\n", start.ti_hour, start.ti_min, start.ti_sec);
    printf("end %02d:%02d:%02d\n", now.ti_hour, now.ti_min, now.ti_sec);
    printf("seconds %ld\n", (long)(t1 - t0));
    printf("ticks %s\n", ticks1 < ticks0 ? "wrapped at midnight" : "did not wrap");
    printf("date %d-%02d-%02d\n", today.da_year, today.da_mon, today.da_day);
    printf("rtc %02X:%02X\n", r.h.ch, r.h.cl);
    printf("redrawn %d\n", redrawn);
    return 0;
}
