#pragma once
#include "_orbilo.h"
int bioskey(int cmd);
long biostime(int cmd, long newtime);
int biosequip(void);
int biosmemory(void);
#define _KEYBRD_READ 0x00
#define _KEYBRD_READY 0x01
#define _KEYBRD_SHIFTSTATUS 0x02
#define _NKEYBRD_READ 0x10
#define _NKEYBRD_READY 0x11
#define _NKEYBRD_SHIFTSTATUS 0x12
#define _TIME_GETCLOCK 0
#define _TIME_SETCLOCK 1
unsigned _bios_keybrd(unsigned service);
unsigned _bios_timeofday(unsigned service, long *ticks);
unsigned _bios_equiplist(void);
unsigned _bios_memsize(void);
