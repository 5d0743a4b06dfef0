#pragma once
// <dos.h> for a program ported from DOS: the emulated PC's DOS-style calls (registers and
// software interrupts, handlers, ports, far pointers, delay, sound). This folder is for ports
// alone: put it on their include path, and the headers of the old compilers are found by their
// old names.

#include <errno.h>

#include <orbilo/dos.h>

// `void interrupt handler()` declares a plain function here: a handler is host code that the
// machine calls between the program's steps, so the keyword has nothing left to do.
#define interrupt

// ---- Memory, registers, dates and times under the DOS compilers' names.

#include <orbilo/pc_services.h>

// Borland's words and bytes by segment and offset.
inline int peek(unsigned segment, unsigned offset) { return dos_peek((std::uint16_t)segment, (std::uint16_t)offset); }
inline char peekb(unsigned segment, unsigned offset)
{
    return dos_peekb((std::uint16_t)segment, (std::uint16_t)offset);
}
inline void poke(unsigned segment, unsigned offset, int value)
{
    dos_poke((std::uint16_t)segment, (std::uint16_t)offset, value);
}
inline void pokeb(unsigned segment, unsigned offset, char value)
{
    dos_pokeb((std::uint16_t)segment, (std::uint16_t)offset, value);
}
inline void outportw(unsigned port, unsigned value) { outpw((std::uint16_t)port, (std::uint16_t)value); }
// Microsoft's port names, as dos.h and conio.h both gave them.
#include "ms_ports.h"

// intr with every register, and Borland's pseudo-registers with geninterrupt: _AH = 0x0F;
// geninterrupt(0x10); mode = _AL. The pseudo-registers are the emulated CPU's, which the
// services and the mouse driver's calls of a program's handler set.
using ::REGPACK;
inline void intr(int number, struct REGPACK* registers) { dos_intr(number, registers); }
inline void geninterrupt(int number) { dos_geninterrupt(number); }
#define _AX (dos_cpu_registers().x.ax)
#define _BX (dos_cpu_registers().x.bx)
#define _CX (dos_cpu_registers().x.cx)
#define _DX (dos_cpu_registers().x.dx)
#define _SI (dos_cpu_registers().x.si)
#define _DI (dos_cpu_registers().x.di)
#define _AL (dos_cpu_registers().h.al)
#define _AH (dos_cpu_registers().h.ah)
#define _BL (dos_cpu_registers().h.bl)
#define _BH (dos_cpu_registers().h.bh)
#define _CL (dos_cpu_registers().h.cl)
#define _CH (dos_cpu_registers().h.ch)
#define _DL (dos_cpu_registers().h.dl)
#define _DH (dos_cpu_registers().h.dh)
#define _BP (dos_cpu_bp())
#define _DS (dos_cpu_segments().ds)
#define _ES (dos_cpu_segments().es)
#define _FLAGS (dos_cpu_flags())

// A handler's real-mode address, for INT 33h function 0Ch or INT 21h function 25h: the handler
// a far pointer to code would have named.
inline unsigned FP_SEG(interrupt_handler handler) { return dos_handler_segment(handler); }
inline unsigned FP_OFF(interrupt_handler handler) { return dos_handler_offset(handler); }

// Borland's date and time (INT 21h 2Ah and 2Ch).
struct date {
    int da_year;
    char da_day;
    char da_mon;
};
struct time {
    unsigned char ti_min;
    unsigned char ti_hour;
    unsigned char ti_hund;
    unsigned char ti_sec;
};
inline void getdate(struct date* d)
{
    const DosDateTime now = dos_now();
    d->da_year = now.year, d->da_day = (char)now.day, d->da_mon = (char)now.month;
}
inline void gettime(struct time* t)
{
    const DosDateTime now = dos_now();
    t->ti_hour = (unsigned char)now.hour, t->ti_min = (unsigned char)now.minute;
    t->ti_sec = (unsigned char)now.second, t->ti_hund = (unsigned char)now.hundredths;
}
// Setting them (INT 21h 2Bh and 2Dh): a date or time DOS refuses leaves the clock as it was.
inline void setdate(struct date* d) { dos_set_date(d->da_year, d->da_mon, d->da_day); }
inline void settime(struct time* t) { dos_set_time(t->ti_hour, t->ti_min, t->ti_sec, t->ti_hund); }

// DOS's memory blocks (INT 21h 48h, 49h, 4Ah, in paragraphs): Borland's allocmem and setblock
// give -1 when DOS did it, else the most DOS had; freemem 0, or -1 for no block.
inline int allocmem(unsigned paragraphs, unsigned* segment)
{
    unsigned largest = 0;
    return dos_allocate_memory(paragraphs, *segment, largest) == 0 ? -1 : (int)largest;
}
inline int freemem(unsigned segment) { return dos_free_memory(segment) == 0 ? 0 : -1; }
inline int setblock(unsigned segment, unsigned paragraphs)
{
    unsigned largest = 0;
    return dos_resize_memory(segment, paragraphs, largest) == 0 ? -1 : (int)largest;
}
inline int bdos(int function, unsigned dx, unsigned al) { return dos_bdos(function, dx, al); }

// Microsoft's.
// 0 or DOS's error code; the most DOS had through the pointer when it had too little.
inline unsigned _dos_allocmem(unsigned paragraphs, unsigned* segment)
{
    unsigned got = 0;
    const unsigned error = dos_allocate_memory(paragraphs, got, *segment);
    if (error == 0)
        *segment = got;
    return error;
}
inline unsigned _dos_freemem(unsigned segment) { return dos_free_memory(segment); }
inline unsigned _dos_setblock(unsigned paragraphs, unsigned segment, unsigned* largest)
{
    return dos_resize_memory(segment, paragraphs, *largest);
}
struct dosdate_t {
    unsigned char day;
    unsigned char month;
    unsigned int year;
    unsigned char dayofweek;
};
struct dostime_t {
    unsigned char hour;
    unsigned char minute;
    unsigned char second;
    unsigned char hsecond;
};
inline void _dos_getdate(struct dosdate_t* d)
{
    const DosDateTime now = dos_now();
    d->day = (unsigned char)now.day, d->month = (unsigned char)now.month;
    d->year = (unsigned)now.year, d->dayofweek = (unsigned char)now.weekday;
}
inline void _dos_gettime(struct dostime_t* t)
{
    const DosDateTime now = dos_now();
    t->hour = (unsigned char)now.hour, t->minute = (unsigned char)now.minute;
    t->second = (unsigned char)now.second, t->hsecond = (unsigned char)now.hundredths;
}
// 0 when DOS took the date or time; else EINVAL, in errno too.
inline unsigned _dos_setdate(struct dosdate_t* d)
{
    if (dos_set_date((int)d->year, d->month, d->day))
        return 0;
    errno = EINVAL;
    return EINVAL;
}
inline unsigned _dos_settime(struct dostime_t* t)
{
    if (dos_set_time(t->hour, t->minute, t->second, t->hsecond))
        return 0;
    errno = EINVAL;
    return EINVAL;
}
