#pragma once
#include "_orbilo.h"
#include <alloc.h>
void far *_fmalloc(size_t bytes);
void _ffree(void far *block);
void far *halloc(long count, size_t size);
void hfree(void huge *block);
