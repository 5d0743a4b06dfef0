// Must not compile: the old compilers' header names are for ported programs, not the library.
#include <conio.h>
