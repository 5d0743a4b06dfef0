#include "_orbilo.h"
int access(const char *name, int mode);
int unlink(const char *name);
