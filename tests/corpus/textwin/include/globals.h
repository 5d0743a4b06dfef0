/* globals.h - the program's global variables, defined in the source that
 * defines MAIN_MODULE before including this, declared extern elsewhere.
 */
#ifndef GLOBALS_H
#define GLOBALS_H
#include "types.h"

#ifdef MAIN_MODULE
#define EXTERN
#else
#define EXTERN extern
#endif

EXTERN WORD far *screen;       /* the text page at B800:0000 */
EXTERN int windows_open;
EXTERN int columns;

#endif
