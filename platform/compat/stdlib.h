#pragma once
// <stdlib.h> for a program ported from DOS: the host's stdlib.h, with random(n) and randomize()
// of the DOS compilers on the emulated C library's 15-bit generator (dos_rand). rand and srand
// stay the host's; dos_rand and dos_srand are the DOS ones, should a port need their sequence.

#include_next <stdlib.h>

// Declared here as orbilo/dos.h declares them: the C++ library's own headers reach this file from
// inside orbilo/dos.h (emscripten's does), and there an include of it would add nothing.
int dos_random(int n);
void dos_randomize();

// 0 to n - 1. Beside the host's random(void), which keeps its meaning.
inline int random(int n) { return dos_random(n); }
inline void randomize(void) { dos_randomize(); }
