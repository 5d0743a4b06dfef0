#pragma once
#include "_orbilo.h"
struct WORDREGS { unsigned int ax, bx, cx, dx, si, di, cflag, flags; };
struct BYTEREGS { unsigned char al, ah, bl, bh, cl, ch, dl, dh; };
union REGS { struct WORDREGS x; struct BYTEREGS h; };
struct SREGS { unsigned int es, cs, ss, ds; };
/* A macro, as the DOS compilers had it: a constant when its operands are. */
#define MK_FP(segment, offset) ((void far *)(((unsigned long)(segment) << 16) | (unsigned)(offset)))
unsigned FP_SEG(const void far *pointer);
unsigned FP_OFF(const void far *pointer);
unsigned char inportb(unsigned port);
void outportb(unsigned port, unsigned char value);
unsigned inport(unsigned port);
void outport(unsigned port, unsigned value);
unsigned char inp(unsigned port);
unsigned char outp(unsigned port, unsigned char value);
unsigned inpw(unsigned port);
unsigned outpw(unsigned port, unsigned value);
int int86(int number, union REGS *in, union REGS *out);
int int86x(int number, union REGS *in, union REGS *out, struct SREGS *segments);
int intdos(union REGS *in, union REGS *out);
int intdosx(union REGS *in, union REGS *out, struct SREGS *segments);
void segread(struct SREGS *segments);
void interrupt (*getvect(int number))();
void setvect(int number, void interrupt (*handler)());
void interrupt (*_dos_getvect(unsigned number))();
void _dos_setvect(unsigned number, void interrupt (*handler)());
void _chain_intr(void interrupt (*handler)());
void disable(void);
void enable(void);
void _disable(void);
void _enable(void);
void delay(unsigned ms);
void sound(unsigned frequency);
void nosound(void);
/* Memory, registers, dates and times under the DOS compilers' names (the services' calls). */
int peek(unsigned segment, unsigned offset);
char peekb(unsigned segment, unsigned offset);
void poke(unsigned segment, unsigned offset, int value);
void pokeb(unsigned segment, unsigned offset, char value);
void outportw(unsigned port, unsigned value);
int _inp(unsigned port);
int _outp(unsigned port, int value);
unsigned _inpw(unsigned port);
unsigned _outpw(unsigned port, unsigned value);
struct REGPACK { unsigned r_ax, r_bx, r_cx, r_dx, r_bp, r_si, r_di, r_ds, r_es, r_flags; };
void intr(int number, struct REGPACK *registers);
void geninterrupt(int number);
extern unsigned int _AX, _BX, _CX, _DX, _SI, _DI, _BP, _DS, _ES, _FLAGS;
extern unsigned char _AL, _AH, _BL, _BH, _CL, _CH, _DL, _DH;
struct date { int da_year; char da_day; char da_mon; };
struct time { unsigned char ti_min; unsigned char ti_hour; unsigned char ti_hund; unsigned char ti_sec; };
void getdate(struct date *d);
void gettime(struct time *t);
struct dosdate_t { unsigned char day; unsigned char month; unsigned int year; unsigned char dayofweek; };
struct dostime_t { unsigned char hour; unsigned char minute; unsigned char second; unsigned char hsecond; };
void _dos_getdate(struct dosdate_t *d);
void _dos_gettime(struct dostime_t *t);
