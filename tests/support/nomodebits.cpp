// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded ahead of the C library (LD_PRELOAD), it makes every change of a
// file's permission bits fail as on a file system that keeps none: a FAT
// stick mounted through FUSE, whose fchmod says ENOSYS.
#include <cerrno>
#include <sys/stat.h>

extern "C" {

int fchmod(int, mode_t)
{
    errno = ENOSYS;
    return -1;
}

int chmod(const char *, mode_t)
{
    errno = ENOSYS;
    return -1;
}

int fchmodat(int, const char *, mode_t, int)
{
    errno = ENOSYS;
    return -1;
}
}
