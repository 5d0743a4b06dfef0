#pragma once
// <dos.h> for a program ported from DOS: the emulated PC's DOS-style calls (registers and
// software interrupts, handlers, ports, far pointers, delay, sound). This folder is for ports
// alone: put it on their include path, and the headers of the old compilers are found by their
// old names.

#include <orbilo/dos.h>

// `void interrupt handler()` declares a plain function here: a handler is host code that the
// machine calls between the program's steps, so the keyword has nothing left to do.
#define interrupt
