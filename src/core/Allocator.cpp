/*
 * Raises the allocator's growth step where mallopt offers that setting.
 */
#include "core/Allocator.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace vornel {

void TuneAllocator() {
#ifdef M_TOP_PAD
    mallopt(M_TOP_PAD, 64 << 20);
#endif
}

} // namespace vornel
