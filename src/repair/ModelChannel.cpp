// The lookups shared by the steps of the model detector.
#include "repair/ModelChannel.h"

#include "repair/Selection.h"

namespace vornel::model {

// The median of sizes (reordered), at least the quantisation noise's.
double MedianSize(std::vector<double>& sizes) {
    if (sizes.empty()) return 0.5;
    return std::max(NthSize(sizes, sizes.size() / 2), 0.5);
}

// The clicks of list from own on, in order, merged among those before own.
bool AtFullScale(const ChannelScratch& s, int32_t f, int32_t l) {
    for (int32_t i = std::max(f, 0); i <= std::min<int32_t>(l, static_cast<int32_t>(s.x.size()) - 1); ++i)
        if (Rail(s.x[i]) != 0) return true;
    return false;
}

void MergeIn(std::vector<Glitch>& list, const std::vector<Glitch>& added) {
    const size_t own = list.size();
    list.insert(list.end(), added.begin(), added.end());
    MergeByFirst(list, own);
}

void MergeByFirst(std::vector<Glitch>& list, size_t own) {
    std::inplace_merge(list.begin(), list.begin() + static_cast<ptrdiff_t>(own), list.end(),
                       [](const Glitch& a, const Glitch& b) { return a.First < b.First; });
}

// Whether a click over f .. l points up: the sign of its largest forward error.
uint8_t UpwardOf(const ChannelScratch& s, int32_t f, int32_t l) {
    int32_t peak = f;
    for (int32_t j = f; j <= l; ++j)
        if (std::abs(s.e[j]) > std::abs(s.e[peak])) peak = j;
    return s.e[peak] > 0 ? 1 : 0;
}

// The block that judges sample i, its model loaded into s.a; the number of
// blocks where no block judges it.
size_t ModelAt(ChannelScratch& s, int32_t i) {
    constexpr size_t stride = ModelOrder + 1;
    const size_t block = std::upper_bound(s.ends.begin(), s.ends.end(), i) - s.ends.begin();
    if (block < s.ends.size())
        s.a.assign(s.models.begin() + block * stride, s.models.begin() + (block + 1) * stride);
    return block;
}

} // namespace vornel::model
