#pragma once
// <string.h> for a program ported from DOS: the host's string.h, and with it the far block calls
// that the DOS compilers declared there (_fmemset, _fmemcpy, _fmemmove, _fmemcmp).

#include_next <string.h>

#include <orbilo/dos.h>
