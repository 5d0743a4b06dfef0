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
