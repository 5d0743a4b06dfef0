/* types.h - the words every module of the program uses */
#ifndef TYPES_H
#define TYPES_H

typedef unsigned char BYTE;
typedef unsigned int  WORD;

#define ATTR(fg, bg)   (((bg) << 4) | (fg))
#define CELL(ch, attr) ((WORD)((attr) << 8) | (BYTE)(ch))

#include <conio.h>      /* BLACK, BLUE... WHITE: the text colours */

#endif
