// The radix selection of sizes against a sort, over sizes of every kind: ties,
// zeros, a single value, values alike in their high bits and spread far apart.
#include "repair/Selection.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace vornel::test {
namespace {

TEST(Selection, EveryIndexHoldsTheSortedValue) {
    std::mt19937 random(11);
    std::normal_distribution<double> normal(0.0, 300.0);
    const auto make = [&](int kind, size_t n) {
        std::vector<double> v(n);
        for (double& x : v) {
            switch (kind) {
            case 0:
                x = std::abs(normal(random));
                break; // error sizes
            case 1:
                x = std::abs(std::round(normal(random) / 100));
                break; // few values, many ties
            case 2:
                x = random() % 3 == 0 ? 0.0 : 1.0;
                break; // zeros and ones
            case 3:
                x = 1000.0 + random() % 4 * 1e-9;
                break; // alike but for the lowest bits
            default:
                x = std::ldexp(1.0, static_cast<int>(random() % 2000) - 1000);
                break; // far apart
            }
        }
        return v;
    };
    for (int kind = 0; kind < 5; ++kind)
        for (const size_t n : {1, 2, 3, 7, 256, 993}) {
            const std::vector<double> values = make(kind, n);
            std::vector<double> sorted = values;
            std::sort(sorted.begin(), sorted.end());
            for (size_t k = 0; k < n; k += std::max<size_t>(1, n / 17)) {
                std::vector<double> work = values;
                EXPECT_EQ(NthSize(work, k), sorted[k]) << "kind " << kind << ", n " << n << ", k " << k;
            }
        }
}

} // namespace
} // namespace vornel::test
