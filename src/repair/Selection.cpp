#include "repair/Selection.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace vornel {

double NthSize(std::span<double> sizes, size_t k) {
    size_t count = sizes.size();
    double* v = sizes.data();
    const auto bits = [&](size_t i) { return std::bit_cast<uint64_t>(v[i]); };
    for (;;) {
        // The bits below those all candidates share decide, eight at a time
        // from the highest.
        uint64_t differ = 0;
        const uint64_t base = bits(0);
        for (size_t i = 1; i < count; ++i) differ |= bits(i) ^ base;
        if (differ == 0) return v[0];
        const int shift = std::max(0, static_cast<int>(std::bit_width(differ)) - 8);
        std::array<uint32_t, 256> histogram{};
        for (size_t i = 0; i < count; ++i) ++histogram[(bits(i) >> shift) & 0xFF];
        unsigned digit = 0;
        while (k >= histogram[digit]) k -= histogram[digit++];
        // Only the candidates with that digit stay, k counted among them.
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i)
            if (((bits(i) >> shift) & 0xFF) == digit) v[kept++] = v[i];
        count = kept;
    }
}

} // namespace vornel
