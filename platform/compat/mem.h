#pragma once
// <mem.h> for a program ported from DOS: the far block calls _fmemset, _fmemcpy, _fmemmove,
// _fmemcmp and movedata, on emulated memory.

#include <orbilo/dos.h>
