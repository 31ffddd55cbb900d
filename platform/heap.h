// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The process's heap. A frame cache for a large window takes tens of MiB,
// much of it made and freed on the drawing threads; the C library keeps
// what is freed for its next allocations rather than giving it back, so a
// window that went back to a small size would hold the memory of the large
// one for good. Where the C library can be asked to give back what it keeps
// unused (glibc), it is; elsewhere nothing changes.
class Heap
{
public:
    // Gives the memory the heap holds unused back to the system: once what a
    // size the window has left is freed.
    static void giveBackUnused();
};
