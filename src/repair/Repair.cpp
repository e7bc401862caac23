#include "repair/Repair.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Wavefl.h"
#include "repair/Bridge.h"

namespace vornel {

namespace {

// The four values a bridge over [s, e] needs on one channel.
struct Ends {
    int16_t Before[2], Start[2], End[2], After[2];
};

Ends ReadEnds(const WaveFile& wave, Stream* file, int32_t s, int32_t e, ReadMode mode) {
    Ends v;
    wave.ReadSample(file, s, mode, v.Start[0], v.Start[1]);
    wave.ReadSample(file, e, mode, v.End[0], v.End[1]);
    // At the edges of the file the end value stands in for the missing neighbour.
    if (s > 0)
        wave.ReadSample(file, s - 1, mode, v.Before[0], v.Before[1]);
    else
        std::copy(v.Start, v.Start + 2, v.Before);
    if (e < wave.LastSample)
        wave.ReadSample(file, e + 1, mode, v.After[0], v.After[1]);
    else
        std::copy(v.End, v.End + 2, v.After);
    return v;
}

// Adds a KindSamples overlay over s+1 .. e-1 holding the Bezier values; an
// empty range adds nothing. True when the overlay was accepted.
bool AddBezier(WaveFile& wave, int32_t s, int32_t e, int ch, const Ends& v) {
    if (e - s < 2) return false;
    auto overlay = std::make_unique<Interpolation>();
    overlay->Allocate(s + 1, e - 1, ch);
    BezierBridge(s, e, v.Before[ch], v.Start[ch], v.End[ch], v.After[ch],
                 [&](int32_t k, int16_t value) { overlay->SetValue(k, value); });
    overlay->Trim();
    return wave.Overlays.Add(overlay, ch);
}

} // namespace

int32_t Interpolate(WaveFile& wave, bool left, bool right, bool bezier) {
    const int32_t s = wave.SelStart, e = wave.SelEnd;
    if (s < 0 || s >= e) return 0;
    Ends v;
    try {
        auto file = wave.OpenStream();
        v = ReadEnds(wave, file.get(), s, e, AllOverlays);
    } catch (const FileOpenError&) {
        UI().Beep();
        return 0;
    }
    int32_t n = 0;
    for (int ch = 0; ch < 2; ++ch) {
        if (!(ch == 0 ? left : right)) continue;
        if (bezier)
            n += AddBezier(wave, s, e, ch, v);
        else
            n += wave.Overlays.AddLine(s, e, ch, v.Start[ch], v.End[ch]);
    }
    if (!wave.CloseUndoGroup(n)) RefreshDisplay();
    return n;
}

int32_t Silence(WaveFile& wave) {
    const int32_t s = wave.SelStart, e = wave.SelEnd;
    if (s < 0 || s >= e) return 0;
    int32_t n = 0;
    for (int ch = 0; ch < 2; ++ch) n += wave.Overlays.AddLine(s, e, ch, 0, 0);
    if (!wave.CloseUndoGroup(n)) RefreshDisplay();
    return n;
}

int16_t RemoveClick(WaveFile& wave, const DeclickParams& p, const GlitchList* clicks, int32_t index,
                    Stream* file) {
    if (index < 0 || !clicks || index >= clicks->Count()) return 0;
    const Glitch& g = clicks->Items[index];
    if (g.Channel > 1) return 0; // a record of a foreign click file names no channel of ours
    const int64_t h = p.RepairWidth / 2;
    const int32_t s = static_cast<int32_t>(std::max<int64_t>(g.Position - h, 0));
    const int32_t e = static_cast<int32_t>(std::min<int64_t>(g.Position + h, wave.LastSample));
    if (e <= s) return 0;
    std::unique_ptr<FileStream> own;
    if (!file) {
        own = wave.OpenStream();
        file = own.get();
    }
    const Ends v = ReadEnds(wave, file, s, e, NewestOverlay);
    const int ch = g.Channel;
    if (p.UseBezier) return AddBezier(wave, s, e, ch, v) ? 1 : 0;
    return wave.Overlays.AddLine(s, e, ch, v.Start[ch], v.End[ch]) ? 1 : 0;
}

int32_t RemoveAllClicks(WaveFile& wave, const DeclickParams& p, const GlitchList& clicks,
                        const std::function<void(bool)>& showCountLabel) {
    std::unique_ptr<FileStream> file;
    try {
        file = wave.OpenStream();
    } catch (const FileOpenError&) {
        UI().Beep();
        return 0;
    }
    auto label = [&](bool shown) {
        if (showCountLabel) showCountLabel(shown);
    };
    int32_t removed = 0;
    {
        Progress progress(" Removing:");
        label(true);
        const int64_t total = clicks.Count();
        for (int32_t i = 0; i < total && Prog.CancelFlag; ++i) {
            progress.Step(Progress::Percent(i, total));
            removed += RemoveClick(wave, p, &clicks, i, file.get());
        }
        label(false);
    }
    file.reset();
    ShowMessageText(std::to_string(removed) + " Clicks Removed", MsgKind::Information);
    wave.CloseUndoGroup(removed);
    return removed;
}

} // namespace vornel
