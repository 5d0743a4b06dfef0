#pragma once
// <bios.h> for a program ported from DOS: the BIOS keyboard, clock, equipment and memory calls
// under Borland's names (bioskey, biostime, biosequip, biosmemory) and Microsoft's
// (_bios_keybrd, _bios_timeofday, _bios_equiplist, _bios_memsize), on the emulated PC.

#include <orbilo/dos.h>
#include <orbilo/pc_services.h>

// cmd 0/10h: wait for a key, giving scan code and ASCII; 1/11h: the same without taking it, 0
// when none waits; 2/12h: the shift flags (12h with the extended ones in the high byte).
inline int bioskey(int cmd) { return dos_bioskey(cmd); }
// cmd 0: the tick count since midnight; 1: set it (not emulated: the clock keeps its time).
inline long biostime(int cmd, long newtime)
{
    if (cmd == 1) {
        dos_set_biostime_ticks(newtime);
        return newtime;
    }
    return dos_biostime_ticks();
}
inline int biosequip(void)
{
    REGS regs;
    int86(0x11, &regs, &regs);
    return regs.x.ax;
}
inline int biosmemory(void)
{
    REGS regs;
    int86(0x12, &regs, &regs);
    return regs.x.ax;
}

#define _KEYBRD_READ 0x00
#define _KEYBRD_READY 0x01
#define _KEYBRD_SHIFTSTATUS 0x02
#define _NKEYBRD_READ 0x10
#define _NKEYBRD_READY 0x11
#define _NKEYBRD_SHIFTSTATUS 0x12
#define _TIME_GETCLOCK 0
#define _TIME_SETCLOCK 1

inline unsigned _bios_keybrd(unsigned service) { return (unsigned)dos_bioskey((int)service); }
// _TIME_GETCLOCK: the tick count into *ticks, and whether midnight passed since the last read.
inline unsigned _bios_timeofday(unsigned service, long* ticks)
{
    REGS regs;
    regs.h.ah = (std::uint8_t)service;
    if (service == _TIME_SETCLOCK) {
        dos_set_biostime_ticks(*ticks);
        return 0;
    }
    int86(0x1A, &regs, &regs);
    *ticks = (long)((unsigned long)regs.x.cx << 16 | regs.x.dx);
    return regs.h.al;
}
inline unsigned _bios_equiplist(void) { return (unsigned)biosequip(); }
inline unsigned _bios_memsize(void) { return (unsigned)biosmemory(); }
