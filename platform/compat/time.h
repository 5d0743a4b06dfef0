#pragma once
// <time.h> for a program ported from DOS: the host's time.h, with time() and clock() on the
// emulated machine's clock, so a run on virtual time gives the same answers every time. time()
// counts the machine's date and time of day (--start-time) as universal time; clock() counts
// BIOS ticks since the program started, CLK_TCK (18.2) of them a second, as the DOS compilers'
// libraries did.

#include_next <time.h>

#include <orbilo/pc_services.h>

inline time_t dos_c_time(time_t* stored)
{
    const time_t seconds = (time_t)dos_time(nullptr);
    if (stored != nullptr)
        *stored = seconds;
    return seconds;
}
#define time(stored) dos_c_time(stored)
// Borland's: sets DOS's date and time from seconds since 1970 (universal time, as time() counts).
inline int stime(time_t* seconds) { return dos_set_time_since_1970((std::int64_t)*seconds) ? 0 : -1; }
// The calendar calls count as time() does, in universal time, never in the host's zone.
#define localtime(seconds) gmtime(seconds)
#define ctime(seconds) asctime(gmtime(seconds))
#define mktime(fields) timegm(fields)
#define clock() ((clock_t)dos_clock())
#undef CLOCKS_PER_SEC
#define CLOCKS_PER_SEC 18.2
#define CLK_TCK 18.2
