// A Linux call that the WebAssembly build's C library lacks, answered as a system without the
// support would answer it, so the shared output files take their own fallback: no space reserved
// ahead of the writes.

#include <errno.h>
#include <fcntl.h>

extern "C" int fallocate(int, int, off_t, off_t)
{
    errno = EOPNOTSUPP;
    return -1;
}
