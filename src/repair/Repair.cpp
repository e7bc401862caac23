#include "repair/Repair.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Wavefl.h"
#include "repair/Bridge.h"
#include "repair/Rebuild.h"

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

// Adds a KindSamples overlay over from .. to on each channel of channels
// (bit 0 left, bit 1 right) holding the AR interpolation of those samples
// from the samples around them (read through all overlays). Returns the
// overlays accepted.
int32_t AddAr(WaveFile& wave, Stream& file, int32_t from, int32_t to, int channels) {
    if (from > to) return 0;
    const int32_t context = ArContext(to - from + 1);
    const int32_t first = std::max(0, from - context), last = std::min(wave.LastSample, to + context);
    std::vector<int16_t> samples(2 * static_cast<size_t>(last - first + 1));
    wave.ReadRange(file, true, first, last, samples.data());
    int32_t n = 0;
    for (int ch = 0; ch < 2; ++ch) {
        if (!(channels & (1 << ch))) continue;
        if (!RebuildInBuffer(samples.data(), first, last, ch, from, to, RepairCurve::AR)) continue;
        auto overlay = std::make_unique<Interpolation>();
        overlay->Allocate(from, to, ch);
        for (int32_t k = from; k <= to; ++k)
            overlay->SetValue(k, samples[2 * static_cast<size_t>(k - first) + ch]);
        overlay->Trim();
        n += wave.Overlays.Add(overlay, ch);
    }
    return n;
}

} // namespace

int32_t Interpolate(WaveFile& wave, bool left, bool right, bool bezier) {
    return Interpolate(wave, left, right, bezier ? RepairCurve::Bezier : RepairCurve::Line);
}

int32_t Interpolate(WaveFile& wave, bool left, bool right, RepairCurve curve) {
    const int32_t s = wave.SelStart, e = wave.SelEnd;
    if (s < 0 || s >= e) return 0;
    Ends v;
    int32_t n = 0;
    try {
        auto file = wave.OpenStream();
        if (curve == RepairCurve::AR) {
            n = AddAr(wave, *file, s + 1, e - 1, (left ? 1 : 0) | (right ? 2 : 0));
            if (!wave.CloseUndoGroup(n)) RefreshDisplay();
            return n;
        }
        v = ReadEnds(wave, file.get(), s, e, AllOverlays);
    } catch (const FileOpenError&) {
        UI().Beep();
        return 0;
    }
    for (int ch = 0; ch < 2; ++ch) {
        if (!(ch == 0 ? left : right)) continue;
        if (curve == RepairCurve::Bezier)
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
    // The samples either side of the damaged ones: the extent the model
    // detector found, else the repair width around the position.
    const int64_t h = p.RepairWidth / 2;
    const int64_t before = g.HasExtent() ? int64_t{g.First} - 1 : g.Position - h;
    const int64_t after = g.HasExtent() ? int64_t{g.Last} + 1 : g.Position + h;
    const int32_t s = static_cast<int32_t>(std::max<int64_t>(before, 0));
    const int32_t e = static_cast<int32_t>(std::min<int64_t>(after, wave.LastSample));
    if (e <= s) return 0;
    std::unique_ptr<FileStream> own;
    if (!file) {
        own = wave.OpenStream();
        file = own.get();
    }
    if (p.UseAR) {
        const int32_t from = static_cast<int32_t>(std::max<int64_t>(before + 1, 0));
        const int32_t to = static_cast<int32_t>(std::min<int64_t>(after - 1, wave.LastSample));
        return AddAr(wave, *file, from, to, 1 << g.Channel) > 0 ? 1 : 0;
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
