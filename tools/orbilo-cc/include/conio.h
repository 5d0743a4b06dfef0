#pragma once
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
/* Text attributes, windows and the rest of the direct console. */
enum COLORS { BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
              DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE };
#define BLINK 128
enum text_modes { LASTMODE = -1, BW40 = 0, C40 = 1, BW80 = 2, C80 = 3, MONO = 7, C4350 = 64 };
#define _NOCURSOR 0
#define _SOLIDCURSOR 1
#define _NORMALCURSOR 2
struct text_info {
    unsigned char winleft, wintop, winright, winbottom;
    unsigned char attribute, normattr;
    unsigned char currmode;
    unsigned char screenheight, screenwidth;
    unsigned char curx, cury;
};
void textattr(int attribute);
void textcolor(int color);
void textbackground(int color);
void highvideo(void);
void lowvideo(void);
void normvideo(void);
void window(int left, int top, int right, int bottom);
void clreol(void);
void delline(void);
void insline(void);
void _setcursortype(int type);
void gettextinfo(struct text_info *info);
void textmode(int mode);
int gettext(int left, int top, int right, int bottom, void *destination);
int puttext(int left, int top, int right, int bottom, void *source);
int movetext(int left, int top, int right, int bottom, int destleft, int desttop);
int ungetch(int c);
char *cgets(char *buffer);
int _kbhit(void);
int _getch(void);
int _getche(void);
int _ungetch(int c);
int _putch(int c);
int _cputs(const char *text);
char *_cgets(char *buffer);
int _cprintf(const char *format, ...);
