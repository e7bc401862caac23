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
        // Four counts a digit, taken in turn, so that runs of one digit do
        // not wait on each other's counts.
        std::array<std::array<uint32_t, 256>, 4> histogram{};
        size_t i = 0;
        for (; i + 4 <= count; i += 4)
            for (size_t l = 0; l < 4; ++l) ++histogram[l][(bits(i + l) >> shift) & 0xFF];
        for (; i < count; ++i) ++histogram[0][(bits(i) >> shift) & 0xFF];
        unsigned digit = 0;
        for (;; ++digit) {
            const uint32_t n =
                histogram[0][digit] + histogram[1][digit] + histogram[2][digit] + histogram[3][digit];
            if (k < n) break;
            k -= n;
        }
        // Only the candidates with that digit stay, k counted among them.
        size_t kept = 0;
        for (size_t j = 0; j < count; ++j) {
            const double x = v[j];
            v[kept] = x;
            kept += ((std::bit_cast<uint64_t>(x) >> shift) & 0xFF) == digit;
        }
        count = kept;
    }
}

} // namespace vornel
