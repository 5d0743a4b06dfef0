// Linux calls that the WebAssembly build's C library lacks, answered as a system without the
// support would answer them, so the shared code takes its own fallback: an output file without
// space reserved ahead, and no encoder process (the page's runner refuses --record before that).

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>

extern "C" {

int fallocate(int, int, off_t, off_t)
{
    errno = EOPNOTSUPP;
    return -1;
}

int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*, char* const[],
                 char* const[])
{
    return ENOSYS;
}

}
