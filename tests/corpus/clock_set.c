/* clock_set.c - set the clock and the date, and read them back.
 *
 * The way a setup program of the time did it: DOS's setdate and settime
 * (INT 21h 2Bh and 2Dh) for DOS's clock, then the AT's real-time clock
 * read through INT 1Ah 02h and 04h to see that DOS set it too.  A date
 * DOS refuses (30 February) is tried through INT 21h itself, whose AL
 * says so, and must leave the date alone.  Last, stime() sets both from
 * seconds since 1970, and time() must give them back.  The program waits
 * across the midnight it set itself up for and reads the date again.
 *
 * Check: the console says "dos 1999-12-31 23:59:58", "rtc 1999-12-31
 * 23:59:58", "refused 255 kept 31", "next day 2000-01-01 weekday 6",
 * "stime 1 back 1" and "status 0".
 */
#include <dos.h>
#include <stdio.h>
#include <time.h>

static int bcd(unsigned char value)
{
    return (value >> 4) * 10 + (value & 15);
}

int main()
{
    struct date d;
    struct time t;
    union REGS r;
    time_t when, back;

    d.da_year = 1999; d.da_mon = 12; d.da_day = 31;
    setdate(&d);
    t.ti_hour = 23; t.ti_min = 59; t.ti_sec = 58; t.ti_hund = 0;
    settime(&t);

    getdate(&d);
    gettime(&t);
    printf("dos %04d-%02d-%02d %02d:%02d:%02d\n", d.da_year, d.da_mon, d.da_day,
           t.ti_hour, t.ti_min, t.ti_sec);

    r.h.ah = 0x04;
    int86(0x1A, &r, &r);
    printf("rtc %02d%02d-%02d-%02d", bcd(r.h.ch), bcd(r.h.cl), bcd(r.h.dh), bcd(r.h.dl));
    r.h.ah = 0x02;
    int86(0x1A, &r, &r);
    printf(" %02d:%02d:%02d\n", bcd(r.h.ch), bcd(r.h.cl), bcd(r.h.dh));

    r.h.ah = 0x2B;
    r.x.cx = 2000; r.h.dh = 2; r.h.dl = 30;
    intdos(&r, &r);
    getdate(&d);
    printf("refused %d kept %d\n", r.h.al, d.da_day);

    delay(3000);
    r.h.ah = 0x2A;
    intdos(&r, &r);
    printf("next day %04d-%02d-%02d weekday %d\n", r.x.cx, r.h.dh, r.h.dl, r.h.al);

    when = 946684800L + 3600L;          /* 1 January 2000, 01:00 */
    printf("stime %d", stime(&when) == 0);
    back = time(NULL);
    printf(" back %d\n", back >= when && back <= when + 1);
    printf("status 0\n");
    return 0;
}
