#pragma once
// <conio.h> for a program ported from DOS: kbhit, getch, clrscr, gotoxy, wherex, wherey,
// cprintf, cputs, putch and the port calls inp, outp, inpw, outpw, on the emulated PC.

#include <orbilo/dos.h>
