// The chunk scheme over selections of many runs: the runs go through the
// process on worker threads, in order when the process keeps state, and the
// chunks come back as the same overlays (or file bytes) one pass would give;
// Cancel keeps exactly the chunks before it.
#include "effects/Chunks.h"

#include "core/Services.h"
#include "support/DocumentFixture.h"

namespace vornel::test {
namespace {

constexpr int32_t ManySamples = 1'000'003; // 334 chunks: many runs on every worker

class ChunksTest : public DocumentTest {
protected:
    // The selection's samples as the document reads them now.
    Samples Document() {
        auto stream = wave.OpenStream();
        Samples out(2 * static_cast<size_t>(wave.NumSamples));
        wave.ReadRange(*stream, true, 0, wave.LastSample, out.data());
        return out;
    }
};

int16_t Original(int i, int ch) {
    return static_cast<int16_t>(ch ? (i * 7919) % 65536 - 32768 : (i % 5000) - 2500);
}

// A process with state: every sample it stores folds in all the left
// samples it was given before, so runs taken out of order, twice or without
// their overlays would show.
TEST_F(ChunksTest, ProcessWithStateSeesTheRunsInOrderOnce) {
    for (const bool direct : {false, true}) {
        Open(
            ManySamples, [](int i) { return Original(i, 0); }, Level(2));
        wave.SelStart = 5;
        wave.SelEnd = ManySamples - 3;
        if (!direct)
            wave.Overlays.AddLine(300'000, 420'000, 0, -20000, 20000); // runs that wait for the overlays
        const size_t old = wave.Overlays.Count();
        const Samples before = Document();
        int32_t folded = 0, seen = 0;
        Progress progress(" Folding:");
        const int32_t n = ApplyEffect(wave, direct, progress, [&](int16_t* samples, int32_t count) {
            for (int32_t i = 0; i < count; ++i, ++seen)
                samples[2 * i] = samples[2 * i + 1] =
                    static_cast<int16_t>(folded = (folded * 31 + samples[2 * i]) & 0x3fff);
        });
        const int32_t chunks = (wave.SelEnd - wave.SelStart + ChunkAdvance - 1) / ChunkAdvance;
        EXPECT_EQ(n, direct ? 0 : 2 * chunks);
        EXPECT_EQ(seen, wave.SelEnd - wave.SelStart + 1);
        const Samples after = direct ? ReadWavSamples(path) : Document();
        int32_t want = 0;
        for (int32_t i = 0; i < ManySamples; ++i) {
            const bool inside = i >= wave.SelStart && i <= wave.SelEnd;
            if (inside) want = (want * 31 + before[2 * i]) & 0x3fff;
            ASSERT_EQ(after[2 * i], inside ? want : before[2 * i]) << i << (direct ? " direct" : "");
            ASSERT_EQ(after[2 * i + 1], inside ? want : 2) << i;
        }
        if (!direct) {
            for (size_t k = 0; k + old < wave.Overlays.Count(); ++k) {
                const Interpolation& o = wave.Overlays.At(old + k);
                const int32_t first = wave.SelStart + static_cast<int32_t>(k / 2) * ChunkAdvance;
                ASSERT_EQ(o.First, first) << k;
                ASSERT_EQ(o.Last, ChunkLast(first, wave.SelEnd)) << k;
                ASSERT_EQ(o.Channel, k % 2) << k;
                ASSERT_EQ(o.Partner, k % 2 ? nullptr : &wave.Overlays.At(old + k + 1)) << k;
            }
        }
        wave.Overlays.Clear();
        wave.UndoList.clear();
    }
}

// Runs worked side by side read through the overlays already there and lay
// down what one pass over the chunks would; Cancel partway keeps the chunks
// whose step came before it, on one channel when only one may be edited.
TEST_F(ChunksTest, IndependentRunsGiveWhatOnePassGives) {
    struct Case {
        int CancelAfter; // -1 never; else the chunk whose step sees Cancel, plus one
        bool EditRight;
    };
    for (const Case c : {Case{-1, true}, Case{-1, false}, Case{1 + 70, true}, Case{1 + 200, false}}) {
        ScriptedServices cancelling;
        cancelling.CancelAfterSteps = c.CancelAfter;
        Open(
            ManySamples, [](int i) { return Original(i, 0); }, [](int i) { return Original(i, 1); });
        for (int32_t at = 1000; at < ManySamples;
             at += 23'456) // lines over a third of the file, across ends of runs
            for (int ch = 0; ch < 2; ++ch)
                wave.Overlays.AddLine(at, at + 8000, ch, static_cast<int16_t>(-30000 + ch), 30000);
        const Samples before = Document();
        const size_t old = wave.Overlays.Count();
        Prog.EditRight = c.EditRight;
        const bool store[2] = {true, c.EditRight};
        std::vector<int16_t> negate(65536);
        for (int32_t v = -32768; v <= 32767; ++v)
            negate[v + 32768] = static_cast<int16_t>(v == -32768 ? 32767 : -v);
        Progress progress(" Negating:");
        const int32_t n = ApplyEffect(
            wave, false, progress, [&](int16_t* s, int32_t count) { MapSamples(s, count, negate, store); },
            Runs::Independent);
        const int32_t chunks =
            c.CancelAfter < 0 ? (ManySamples - 1 + ChunkAdvance - 1) / ChunkAdvance : c.CancelAfter - 1;
        EXPECT_EQ(n, chunks * (c.EditRight ? 2 : 1)) << c.CancelAfter;
        EXPECT_EQ(wave.Overlays.Count(), old + n);
        const int32_t done =
            c.CancelAfter < 0 ? wave.SelEnd : chunks * ChunkAdvance - 1; // the last sample changed
        const Samples after = Document();
        for (int32_t i = 0; i < ManySamples; ++i)
            for (int ch = 0; ch < 2; ++ch) {
                const int16_t was = before[2 * i + ch];
                const int16_t want = i <= done && store[ch] ? negate[was + 32768] : was;
                ASSERT_EQ(after[2 * i + ch], want) << i << " " << ch << " cancel " << c.CancelAfter;
            }
        wave.Overlays.Clear();
        wave.UndoList.clear();
        Prog.EditRight = true;
    }
}

} // namespace
} // namespace vornel::test
