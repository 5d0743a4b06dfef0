#include "_orbilo.h"
int kbhit(void);
int getch(void);
int getche(void);
void clrscr(void);
void gotoxy(int x, int y);
int wherex(void);
int wherey(void);
int cprintf(const char *format, ...);
int cputs(const char *text);
int putch(int c);
unsigned char inp(unsigned port);
unsigned char outp(unsigned port, unsigned char value);
unsigned inpw(unsigned port);
unsigned outpw(unsigned port, unsigned value);
