#pragma once
// How the program sets up the C allocator at start-up.

namespace vornel {

// Lets the allocator's heaps grow 64 MB at a time. Effects make hundreds of
// thousands of overlays on worker threads; each thread's heap grown a little
// at a time takes the kernel's memory-map lock for every step, and the
// threads' page faults then wait on one another. Memory not yet written is
// not taken from the system, so only the address space grows.
void TuneAllocator();

} // namespace vornel
