// Must not compile: a chip's header is the platform's own.
#include "vga/vga.h"
