#pragma once
// Exact selection among sizes (non-negative doubles) by the bits of their
// values, which order as the values do: a radix select, cheaper than
// comparison-based selection for the error sizes of a block.
#include <cstddef>
#include <span>

namespace vornel {

// The value that would stand at index k (< sizes.size()) were the sizes
// sorted. The sizes must be non-negative and not NaN (+0, not -0); their
// order is changed.
double NthSize(std::span<double> sizes, size_t k);

} // namespace vornel
