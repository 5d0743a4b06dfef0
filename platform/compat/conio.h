#pragma once
// <conio.h> for a program ported from DOS: kbhit, getch, clrscr, gotoxy, wherex, wherey,
// cprintf, cputs, putch and the port calls inp, outp, inpw, outpw, on the emulated PC.

#include <orbilo/dos.h>
#include <orbilo/pc_services.h>

// ---- Text attributes, windows and the rest of the direct console, as Borland's conio.h has
// them. Colours are the text attribute's nibbles: foreground 0-15 (BLINK adds bit 7),
// background 0-7.

enum COLORS {
    BLACK,
    BLUE,
    GREEN,
    CYAN,
    RED,
    MAGENTA,
    BROWN,
    LIGHTGRAY,
    DARKGRAY,
    LIGHTBLUE,
    LIGHTGREEN,
    LIGHTCYAN,
    LIGHTRED,
    LIGHTMAGENTA,
    YELLOW,
    WHITE
};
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

inline void textattr(int attribute) { dos_textattr(attribute); }
inline void textcolor(int color) { dos_textattr((dos_gettextattr() & 0x70) | (color & 0x8F)); }
inline void textbackground(int color) { dos_textattr((dos_gettextattr() & 0x8F) | ((color & 0x07) << 4)); }
inline void highvideo(void) { dos_textattr(dos_gettextattr() | 0x08); }
inline void lowvideo(void) { dos_textattr(dos_gettextattr() & ~0x08); }
inline void normvideo(void) { dos_textattr(0x07); }
inline void window(int left, int top, int right, int bottom) { dos_window(left, top, right, bottom); }
inline void clreol(void) { dos_clreol(); }
inline void delline(void) { dos_delline(); }
inline void insline(void) { dos_insline(); }
inline void _setcursortype(int type)
{
    // In the CGA's 8 lines, as the BIOS takes them: none, the whole cell, the underline.
    dos_set_cursor_shape(type == _NOCURSOR ? 0x20 : type == _SOLIDCURSOR ? 0x00 : 0x06, 0x07);
}
inline void gettextinfo(struct text_info* info)
{
    int left, top, right, bottom;
    dos_window_of(left, top, right, bottom);
    info->winleft = (unsigned char)left, info->wintop = (unsigned char)top;
    info->winright = (unsigned char)right, info->winbottom = (unsigned char)bottom;
    info->attribute = (unsigned char)dos_gettextattr();
    info->normattr = 0x07;
    info->currmode = C80;
    info->screenheight = 25, info->screenwidth = 80;
    info->curx = (unsigned char)wherex(), info->cury = (unsigned char)wherey();
}
// Only the colour text modes are there: any mode asked for sets 80 x 25 colour text.
inline void textmode(int)
{
    REGS regs;
    regs.h.ah = 0x00, regs.h.al = 0x03;
    int86(0x10, &regs, &regs);
    dos_window(1, 1, 80, 25);
    dos_textattr(0x07);
}
inline int gettext(int left, int top, int right, int bottom, void* destination)
{
    return dos_gettext(left, top, right, bottom, destination) ? 1 : 0;
}
inline int puttext(int left, int top, int right, int bottom, void* source)
{
    return dos_puttext(left, top, right, bottom, source) ? 1 : 0;
}
// Copies the rectangle to the cells from (destleft, desttop), overlapping or not.
inline int movetext(int left, int top, int right, int bottom, int destleft, int desttop)
{
    if (right < left || bottom < top)
        return 0;
    static unsigned char cells[80 * 25 * 2];
    if (!dos_gettext(left, top, right, bottom, cells))
        return 0;
    return dos_puttext(destleft, desttop, destleft + right - left, desttop + bottom - top, cells) ? 1 : 0;
}
inline int ungetch(int c) { return dos_ungetch(c); }
inline int getche(void)
{
    const int c = getch();
    if (c != 0)
        putch(c);
    return c;
}
// A line into buffer + 2, at most buffer[0] - 1 characters, its length in buffer[1]; gives
// buffer + 2.
inline char* cgets(char* buffer)
{
    const int most = (unsigned char)buffer[0];
    int count = 0;
    for (;;) {
        const int c = getch();
        if (c == 0) {
            getch();  // an extended key: its scan code, unused
            continue;
        }
        if (c == '\r')
            break;
        if (c == '\b') {
            if (count > 0) {
                --count;
                cputs("\b \b");
            }
            continue;
        }
        if (count + 1 >= most)
            continue;  // buffer holds most + 2 bytes: the length bytes, the text and its end
        buffer[2 + count++] = (char)c;
        putch(c);
    }
    buffer[1] = (char)count;
    buffer[2 + count] = '\0';
    return buffer + 2;
}

// ---- The same under Microsoft's names.

inline int _kbhit(void) { return kbhit(); }
inline int _getch(void) { return getch(); }
inline int _getche(void) { return getche(); }
inline int _ungetch(int c) { return ungetch(c); }
inline int _putch(int c) { return putch(c); }
inline int _cputs(const char* text) { return cputs(text); }
inline char* _cgets(char* buffer) { return cgets(buffer); }
#define _cprintf cprintf
#include "ms_ports.h"
