#include "repair/Repair.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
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

// An AR repair of from .. to on the channels of channels (bit 0 left, bit 1
// right): the samples around it as read through all overlays, then rebuilt.
struct ArRepair {
    int32_t From = 0, To = 0, First = 0, Last = 0;
    int Channels = 0;
    std::vector<int16_t> Samples;
    bool Rebuilt[2] = {false, false};

    // The samples first .. last it reads, from where the gap lies.
    void Place(const WaveFile& wave, int32_t from, int32_t to, int channels) {
        From = from, To = to, Channels = channels;
        const int32_t context = ArContext(to - from + 1);
        First = std::max(0, from - context), Last = std::min(wave.LastSample, to + context);
    }
    void Read(const WaveFile& wave, Stream& file) {
        Samples.resize(2 * static_cast<size_t>(Last - First + 1));
        wave.ReadRange(file, true, First, Last, Samples.data());
    }
    void Rebuild() {
        for (int ch = 0; ch < 2; ++ch)
            Rebuilt[ch] = (Channels & (1 << ch)) &&
                          RebuildInBuffer(Samples.data(), First, Last, ch, From, To, RepairCurve::AR);
    }
    // The overlays of the channels rebuilt; returns those accepted.
    int32_t Add(WaveFile& wave) const {
        int32_t n = 0;
        for (int ch = 0; ch < 2; ++ch) {
            if (!Rebuilt[ch]) continue;
            auto overlay = std::make_unique<Interpolation>();
            overlay->Allocate(From, To, ch);
            for (int32_t k = From; k <= To; ++k)
                overlay->SetValue(k, Samples[2 * static_cast<size_t>(k - First) + ch]);
            overlay->Trim();
            n += wave.Overlays.Add(overlay, ch);
        }
        return n;
    }
};

// Adds a KindSamples overlay over from .. to on each channel of channels
// holding the AR interpolation of those samples from the samples around them
// (read through all overlays). Returns the overlays accepted.
int32_t AddAr(WaveFile& wave, Stream& file, int32_t from, int32_t to, int channels) {
    if (from > to) return 0;
    ArRepair r;
    r.Place(wave, from, to, channels);
    r.Read(wave, file);
    r.Rebuild();
    return r.Add(wave);
}

// The samples either side of the damaged ones of click g: the extent the
// model detector found, else the repair width around the position.
void RepairEnds(const DeclickParams& p, const Glitch& g, int64_t& before, int64_t& after) {
    const int64_t h = p.RepairWidth / 2;
    before = g.HasExtent() ? int64_t{g.First} - 1 : g.Position - h;
    after = g.HasExtent() ? int64_t{g.Last} + 1 : g.Position + h;
}

// Where RemoveClick rebuilds click g by the AR model: false when it rebuilds nothing.
bool PlaceArRepair(const WaveFile& wave, const DeclickParams& p, const Glitch& g, ArRepair& r) {
    if (g.Channel > 1) return false;
    int64_t before, after;
    RepairEnds(p, g, before, after);
    const int32_t s = static_cast<int32_t>(std::max<int64_t>(before, 0));
    const int32_t e = static_cast<int32_t>(std::min<int64_t>(after, wave.LastSample));
    if (e <= s) return false;
    const int32_t from = static_cast<int32_t>(std::max<int64_t>(before + 1, 0));
    const int32_t to = static_cast<int32_t>(std::min<int64_t>(after - 1, wave.LastSample));
    if (from > to) return false;
    r.Place(wave, from, to, 1 << g.Channel);
    return true;
}

// Clicks repaired at once by the AR model, on the cores side by side.
constexpr size_t ArRepairsAtOnce = 256;

// RemoveClick of every click by the AR model, the same repairs in the same
// order: a run of clicks none of which reads samples that an earlier one of
// the run rebuilds (on its channel) is read in order, rebuilt side by side
// and laid down in order. Returns the clicks repaired.
int32_t RemoveAllByAr(WaveFile& wave, const DeclickParams& p, const GlitchList& clicks, Stream& file,
                      Progress& progress) {
    const int32_t total = clicks.Count();
    const size_t cores = std::max(std::thread::hardware_concurrency(), 1u);
    std::vector<ArRepair> run(ArRepairsAtOnce);
    std::vector<int32_t> index(ArRepairsAtOnce);
    int32_t removed = 0;
    for (int32_t i = 0; i < total && Prog.CancelFlag;) {
        const int32_t start = i;
        size_t n = 0;
        for (; i < total && n < run.size(); ++i) {
            ArRepair& r = run[n];
            if (!PlaceArRepair(wave, p, clicks.Items[i], r)) continue;
            const auto reads = [&](const ArRepair& earlier) {
                return (earlier.Channels & r.Channels) && earlier.From <= r.Last && earlier.To >= r.First;
            };
            if (std::any_of(run.begin(), run.begin() + static_cast<ptrdiff_t>(n), reads)) break;
            index[n++] = i;
        }
        for (size_t k = 0; k < n; ++k) run[k].Read(wave, file);
        {
            std::atomic<size_t> taken{0};
            const auto work = [&] {
                for (size_t k; (k = taken++) < n;) run[k].Rebuild();
            };
            std::vector<std::jthread> workers;
            for (size_t w = 1; w < std::min(cores, n); ++w) workers.emplace_back(work);
            work();
        }
        // Laid down click by click, the gauge stepped and Cancel heeded as for each alone.
        size_t k = 0;
        for (int32_t j = start; j < i; ++j) {
            if (!Prog.CancelFlag) return removed;
            progress.Step(Progress::Percent(j, total));
            if (k < n && index[k] == j) removed += run[k++].Add(wave) > 0 ? 1 : 0;
        }
    }
    return removed;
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
    int64_t before, after;
    RepairEnds(p, g, before, after);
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
        if (p.UseAR)
            removed = RemoveAllByAr(wave, p, clicks, *file, progress);
        else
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
