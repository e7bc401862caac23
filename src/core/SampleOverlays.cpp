#include "core/SampleOverlays.h"

#include <memory>

#include "core/Wavefl.h"

namespace vornel {

int32_t AddSampleOverlays(Interps& overlays, int32_t first, const int16_t* values, int32_t count) {
    if (count < 1) return 0;
    std::unique_ptr<Interpolation> made[2];
    for (int ch = 0; ch < 2; ++ch) {
        made[ch] = std::make_unique<Interpolation>();
        made[ch]->Allocate(first, first + count - 1, ch);
        made[ch]->SetValues(first, values + ch, count, 2);
        made[ch]->Trim();
    }
    Interpolation* left = made[0].get();
    Interpolation* right = made[1].get();
    const bool leftAdded = overlays.Add(made[0], 0);
    const bool rightAdded = overlays.Add(made[1], 1);
    if (leftAdded && rightAdded) left->SetPartner(right);
    return leftAdded + rightAdded;
}

} // namespace vornel
