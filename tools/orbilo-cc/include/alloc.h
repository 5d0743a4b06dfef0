#pragma once
#include "_orbilo.h"
#include <stdlib.h>
void far *farmalloc(unsigned long bytes);
void far *farcalloc(unsigned long count, unsigned long size);
void far *farrealloc(void far *block, unsigned long bytes);
void farfree(void far *block);
unsigned long farcoreleft(void);
unsigned coreleft(void);
