// The declick preview's processing of a playback buffer allocates nothing,
// with the shape rules or the model detector, by line or by AR model: the
// values are copied, the repair and the difference work in place, in storage
// made when the preview opens. Every
// allocation of this test program passes through the counter below, which
// counts only while a test asks it to.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

#include "PlayFixture.h"
#include "audio/NullDevice.h"
#include "repair/Setclick.h"

namespace {

thread_local bool counting = false;
thread_local size_t allocations = 0;

} // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// GCC takes the malloc under operator new for a mismatch with the free here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
#pragma GCC diagnostic pop

namespace vornel::test {
namespace {

// A main window whose labels keep only the last count.
class QuietHost : public PlaybackHost {
public:
    DeclickParams Params;
    int32_t Shown = 0;
    void SetPlaying(bool) override {}
    bool Paused() const override { return false; }
    void SetPaused(bool) override {}
    const DeclickParams* Declick() const override { return &Params; }
    void ShowClickCount(int32_t clicks) override { Shown = clicks; }
};

class PreviewAllocationsTest : public PlayTest {};

TEST_F(PreviewAllocationsTest, RepairingABufferAllocatesNothing) {
    constexpr int n = 3 * 44100;
    OpenDocument(n,
                 MakeSamples(
                     n, [](int i) { return std::lround(3000 * std::sin(i * 0.02)) + (i % 997 ? 0 : 12000); },
                     [](int i) { return std::lround(2000 * std::sin(i * 0.03)) - (i % 1499 ? 0 : 9000); }));
    Prog.CancelFlag = true;
    const ClickPresetList& presets = FactoryClickPresets();
    const auto model =
        std::find_if(presets.begin(), presets.end(), [](const ClickPreset& p) { return p.Shape == csModel; });
    ASSERT_NE(model, presets.end());
    struct Case {
        const ClickPreset& preset;
        bool ar, diff;
    };
    const Case cases[] = {{presets[0], false, false}, {presets[0], false, true}, {presets[0], true, false},
                          {*model, false, false},     {*model, true, false},     {*model, true, true}};
    for (const Case& c : cases) {
        const std::string what =
            c.preset.Name + (c.ar ? ", AR" : "") + (c.diff ? ", hearing what is removed" : "");
        QuietHost host;
        ApplyClickPreset(c.preset, host.Params);
        host.Params.UseAR = c.ar;
        host.Params.DiffOnly = c.diff;
        host.Params.IncludeUpdates = false; // the file's samples only, as they are read for any playback
        NullDevice none;
        PlayArgs args;
        args.ApplyOverlays = false;
        args.DeclickPreview = true;
        Player player(wave, none, host, args);
        const std::unique_ptr<FileStream> stream = wave.OpenStream();
        std::vector<int16_t> block(2 * static_cast<size_t>(player.BufferSamples()));
        allocations = 0;
        counting = true;
        for (int32_t at = 0; at + player.BufferSamples() <= n; at += player.BufferSamples())
            player.FillPlayBuffer(*stream, block.data(), at, at + player.BufferSamples() - 1);
        counting = false;
        EXPECT_EQ(allocations, 0u) << what;
        EXPECT_GT(host.Shown, 100) << what << ": the clicks were repaired";
    }
}

} // namespace
} // namespace vornel::test
