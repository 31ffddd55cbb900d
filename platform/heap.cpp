// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/heap.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void Heap::giveBackUnused()
{
#if defined(__GLIBC__)
    // Every arena, those of the drawing and decoding threads included: the
    // pages of free chunks anywhere in them are handed back, not only the
    // top of each.
    (void)::malloc_trim(0);
#endif
}
