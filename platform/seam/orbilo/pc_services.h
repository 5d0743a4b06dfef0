#pragma once
// The rest of the DOS C library's view of the PC, beside dos.h: the direct console with text
// attributes and windows, the BIOS keyboard and clock calls, the emulated clock behind time()
// and clock(), words and bytes of memory by segment and offset, and the register pack that
// intr() and geninterrupt() use. Each forwards to the one bound machine. The compat headers
// (conio.h, dos.h, bios.h, time.h) give them their old names.

#include <cstdint>

#include "regs.h"

// The direct console. Coordinates count from 1 as conio counts them, within the text window
// (window), the whole screen at first; the attribute (textattr) is 07h at first.
void dos_textattr(int attribute);
int dos_gettextattr();
void dos_window(int left, int top, int right, int bottom);  // refused if it does not fit
void dos_window_of(int& left, int& top, int& right, int& bottom);
void dos_clreol();
void dos_delline();
void dos_insline();
void dos_set_cursor_shape(std::uint8_t start, std::uint8_t end);
// Cells between two corners of the screen (from 1), character and attribute, row by row, to or
// from a program's buffer; false (nothing copied) for corners off the screen.
bool dos_gettext(int left, int top, int right, int bottom, void* cells);
bool dos_puttext(int left, int top, int right, int bottom, const void* cells);
// Reads a key as getch does, but a key pushed back with dos_ungetch comes first.
int dos_getch();
int dos_ungetch(int c);  // one key at most: EOF (-1) when one waits already
bool dos_pushed_back_key();

// The BIOS keyboard (INT 16h function cmd: 00h/10h read, 01h/11h test giving 0 when no key,
// 02h/12h the shift flags).
int dos_bioskey(int cmd);

// The clock, on the emulated machine's time of day and date: the BIOS tick count since
// midnight, its seconds, and the DOS calendar.
long dos_biostime_ticks();
void dos_set_biostime_ticks(long ticks);  // INT 1Ah 01h
// Setting DOS's date (INT 21h 2Bh) and time of day (2Dh); false, and nothing set, for a value
// DOS refuses. dos_set_time_since_1970 sets both from seconds since 1970 taken as universal time
// (stime), false outside DOS's years 1980-2099.
bool dos_set_date(int year, int month, int day);
bool dos_set_time(int hour, int minute, int second, int hundredths);
bool dos_set_time_since_1970(std::int64_t seconds);
// Seconds since 1 January 1970 of the machine's date and time, taken as universal time.
std::int64_t dos_time(std::int64_t* stored);
// BIOS ticks since the program started (18.2 a second), as the DOS C library's clock() counts.
long dos_clock();
struct DosDateTime {
    int year, month, day, weekday;
    int hour, minute, second, hundredths;
};
DosDateTime dos_now();

// DOS's memory blocks (INT 21h 48h, 49h, 4Ah), in paragraphs: each gives 0 when DOS did it,
// else DOS's error code (8 not enough memory, 9 no such block), with segment the new block and
// largest the most paragraphs DOS had when it had too few.
unsigned dos_allocate_memory(unsigned paragraphs, unsigned& segment, unsigned& largest);
unsigned dos_free_memory(unsigned segment);
unsigned dos_resize_memory(unsigned segment, unsigned paragraphs, unsigned& largest);
// INT 21h function with DX and AL, as bdos calls it: AX as DOS leaves it.
int dos_bdos(int function, unsigned dx, unsigned al);

// Seconds since 1970 (universal time, as time() counts) as a calendar's fields, and fields back
// to seconds, a month, day, hour, minute or second out of its range carried into the next field
// up, as mktime carries them.
struct DosCalendarTime {
    int year, month, day;  // month 1-12
    int hour, minute, second;
    int weekday, yearday;  // 0 Sunday; 0 for 1 January
};
DosCalendarTime dos_calendar_time(std::int64_t seconds);
std::int64_t dos_seconds_since_1970(int year, int month_from_0, int day, int hour, int minute, int second);

// Memory by segment and offset.
int dos_peek(std::uint16_t segment, std::uint16_t offset);
char dos_peekb(std::uint16_t segment, std::uint16_t offset);
void dos_poke(std::uint16_t segment, std::uint16_t offset, int value);
void dos_pokeb(std::uint16_t segment, std::uint16_t offset, char value);

// The CPU's registers between calls, as the pseudo-registers (_AX, _DS and the rest) name them:
// geninterrupt takes its registers from here and leaves the service's results here.
pc::REGS& dos_cpu_registers();
pc::SREGS& dos_cpu_segments();
std::uint16_t& dos_cpu_bp();
std::uint16_t& dos_cpu_flags();
void dos_geninterrupt(int number);
// INT number with every register of the pack, BP and the segments included.
struct REGPACK {
    unsigned r_ax, r_bx, r_cx, r_dx, r_bp, r_si, r_di, r_ds, r_es, r_flags;
};
void dos_intr(int number, REGPACK* registers);
// A handler's address as INT 21h function 35h gives it, for INT 33h function 0Ch and the
// vectors: handlers are host code, so each has an address of its own in the BIOS's segment.
std::uint16_t dos_handler_segment(pc::InterruptHandler handler);
std::uint16_t dos_handler_offset(pc::InterruptHandler handler);
