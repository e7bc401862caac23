#include "effects/EqualiserBank.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "effects/EqualiserOutput.h"
#include "effects/WorkerTeam.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// Quads go between functions only inlined into one another, so the ABI for
// passing them never comes into play.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace vornel {

namespace {

// Four lanes side by side: on processors with AVX2 one register, elsewhere
// two. The filters and sums are compiled for both and chosen at run time.
using Quad = double __attribute__((vector_size(32)));
using QuadBits = int64_t __attribute__((vector_size(32)));
constexpr int Lanes = 12; // the ten bands, and two that stay 0
constexpr int Quads = Lanes / 4;
} // namespace

// Where one channel's filters stand: the last three inputs and outputs.
struct EqualiserBank::History {
    alignas(32) double U1[Lanes] = {}, U2[Lanes] = {}, U3[Lanes] = {}; // newest first
    double X1 = 0, X2 = 0, X3 = 0;

    History() = default;
    History(const EqualiserState& s, int ch) {
        const int n1 = (s.P + 2) % 3, n2 = (s.P + 1) % 3;
        X1 = s.X[ch][n1], X2 = s.X[ch][n2];
        for (int b = 0; b < EQBands; ++b) U1[b] = 0.5 * s.Y[b][ch][n1], U2[b] = 0.5 * s.Y[b][ch][n2];
    }

    // The last three inputs and outputs into the rings, position p oldest.
    void StoreInto(EqualiserState& s, int ch, int p) const {
        const int n1 = (p + 2) % 3, n2 = (p + 1) % 3;
        s.X[ch][n1] = X1, s.X[ch][n2] = X2, s.X[ch][p] = X3;
        for (int b = 0; b < EQBands; ++b)
            s.Y[b][ch][n1] = 2 * U1[b], s.Y[b][ch][n2] = 2 * U2[b], s.Y[b][ch][p] = 2 * U3[b];
    }
};

namespace {

using History = EqualiserBank::History;

// The coefficients of one channel's ten band filters, as lanes. Each band
// works with half its output, u = y / 2, and twice gamma and beta, exactly
// as EqualiseBuffer does.
struct Coefficients {
    alignas(32) double A[Lanes] = {}, B[Lanes] = {}, G[Lanes] = {}; // alpha, 2 beta, 2 gamma

    Coefficients() {
        for (int b = 0; b < EQBands; ++b) A[b] = EQAlpha[b], B[b] = 2 * EQBeta[b], G[b] = 2 * EQGamma[b];
    }
};

// Four values from memory and back, at any alignment (references, as
// quads are passed in registers only where AVX is on).
[[gnu::always_inline]] inline void Load(Quad& v, const double* p) {
    std::memcpy(&v, p, sizeof v);
}
[[gnu::always_inline]] inline void Store(double* p, const Quad& v) {
    std::memcpy(p, &v, sizeof v);
}

// One channel's filters while they run, in registers.
struct Running {
    Quad a[Quads], b[Quads], g[Quads], y1[Quads], y2[Quads];
    double x1, x2;

    [[gnu::always_inline]] Running(const Coefficients& c, const History& h) {
        for (int j = 0; j < Quads; ++j) {
            Load(a[j], c.A + 4 * j), Load(b[j], c.B + 4 * j), Load(g[j], c.G + 4 * j);
            Load(y1[j], h.U1 + 4 * j), Load(y2[j], h.U2 + 4 * j);
        }
        x1 = h.X1, x2 = h.X2;
    }
    [[gnu::always_inline]] void StoreInto(History& h) const {
        for (int j = 0; j < Quads; ++j) Store(h.U1 + 4 * j, y1[j]), Store(h.U2 + 4 * j, y2[j]);
        h.X1 = x1, h.X2 = x2;
    }
};

// The ten recursions over n samples taken every second value from in; when
// Keep, the band outputs (halves) of sample k go to u[k]. The lone chain and
// the team's blocks both run this code, so both give the same values.
template <bool Keep>
[[gnu::always_inline]] inline void Recur(Running& f, const int16_t* in, int32_t n, double (*u)[Lanes]) {
    for (int32_t k = 0; k < n; ++k) {
        const double x = in[2 * static_cast<ptrdiff_t>(k)];
        const Quad dx = Quad{1, 1, 1, 1} * (x - f.x2);
        f.x2 = f.x1, f.x1 = x;
#pragma GCC unroll 3
        for (int j = 0; j < Quads; ++j) {
            const Quad next = f.a[j] * dx + f.g[j] * f.y1[j] - f.b[j] * f.y2[j];
            f.y2[j] = f.y1[j], f.y1[j] = next;
            if constexpr (Keep) Store(u[k] + 4 * j, next);
        }
    }
}

// The recursion alone over n samples taken every second value from in.
[[gnu::always_inline]] inline void ChainBody(const Coefficients& c, History& h, const int16_t* in,
                                             int32_t n) {
    Running f(c, h);
    Recur<false>(f, in, n, nullptr);
    f.StoreInto(h);
}

// The output of one sample whose quick sum could not tell, from its band
// outputs u (halves).
[[gnu::noinline]] int16_t SlowOutput(double s, double a, const double* u, const EQValues& gains) {
    int16_t out;
    if (eq::QuickOutput(s, a, out)) return out;
    double bands[EQBands];
    std::copy(u, u + EQBands, bands);
    return eq::WideOutput(bands, gains);
}

// The magnitudes of four values.
[[gnu::always_inline]] inline Quad Abs(const Quad& v) {
    constexpr QuadBits magnitude = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
    return (Quad)((QuadBits)v & magnitude);
}

// The lanes of four quads added up, side by side: lane i of the result is
// the sum of v[i]'s lanes.
[[gnu::always_inline]] inline Quad AcrossLanes(const Quad (&v)[4]) {
    const Quad p01 =
        __builtin_shufflevector(v[0], v[1], 0, 4, 2, 6) + __builtin_shufflevector(v[0], v[1], 1, 5, 3, 7);
    const Quad p23 =
        __builtin_shufflevector(v[2], v[3], 0, 4, 2, 6) + __builtin_shufflevector(v[2], v[3], 1, 5, 3, 7);
    return __builtin_shufflevector(p01, p23, 0, 1, 4, 5) + __builtin_shufflevector(p01, p23, 2, 3, 6, 7);
}

// A step of samples is filtered, its band outputs kept sample by sample, and
// then summed: each part on its own needs few registers.
constexpr int Step = 32;

// The terms of one sample's sum added up by lanes, and their magnitudes.
[[gnu::always_inline]] inline void Terms(const double* u, const Quad (&gain)[Quads], Quad& s, Quad& a) {
    Quad y;
    Load(y, u);
    s = gain[0] * y, a = Abs(s);
#pragma GCC unroll 2
    for (int j = 1; j < Quads; ++j) {
        Load(y, u + 4 * j);
        const Quad t = gain[j] * y;
        s += t, a += Abs(t);
    }
}

// The outputs of n samples from their band outputs, every second value into
// out; four samples side by side.
[[gnu::always_inline]] inline void SumStep(const double (*u)[Lanes], int n, const Quad (&gain)[Quads],
                                           const EQValues& gains, int16_t* out) {
    constexpr double shift = 6755399441055744.0; // 1.5 * 2^52: rounds as RoundHalfEven does
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        Quad terms[4], sizes[4];
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i) Terms(u[k + i], gain, terms[i], sizes[i]);
        const Quad s = AcrossLanes(terms), a = AcrossLanes(sizes);
        const Quad margin = eq::MarginPerSize * a, v = 0.7 * s, r = (v + shift) - shift;
        QuadBits sure = (Abs(s) < eq::Limit - margin) & (0.5 - Abs(v - r) > margin);
        sure &= __builtin_shufflevector(sure, sure, 2, 3, 0, 1);
        sure &= __builtin_shufflevector(sure, sure, 1, 0, 3, 2);
        int16_t* o = out + 2 * k;
        if (sure[0]) {
#pragma GCC unroll 4
            for (int i = 0; i < 4; ++i) o[2 * i] = static_cast<int16_t>(r[i]);
        } else {
            for (int i = 0; i < 4; ++i) o[2 * i] = SlowOutput(s[i], a[i], u[k + i], gains);
        }
    }
    for (; k < n; ++k) {
        Quad terms, sizes;
        Terms(u[k], gain, terms, sizes);
        const double s = (terms[0] + terms[1]) + (terms[2] + terms[3]);
        const double a = (sizes[0] + sizes[1]) + (sizes[2] + sizes[3]);
        out[2 * k] = SlowOutput(s, a, u[k], gains);
    }
}

// One channel of n stereo samples, in place, from where its filters stood.
[[gnu::always_inline]] inline void ChannelBody(const Coefficients& c, const History& h, int16_t* samples,
                                               int32_t n, const Quad (&gain)[Quads], const EQValues& gains) {
    Running f(c, h);
    alignas(32) double u[Step][Lanes];
    for (int32_t k = 0; k < n; k += Step) {
        const int m = static_cast<int>(std::min<int32_t>(Step, n - k));
        int16_t* at = samples + 2 * static_cast<ptrdiff_t>(k);
        Recur<true>(f, at, m, u);
        SumStep(u, m, gain, gains, at);
    }
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] void ChainWide(const Coefficients& c, History& h, const int16_t* in, int32_t n) {
    ChainBody(c, h, in, n);
}
[[gnu::target("avx2")]] void ChannelWide(const Coefficients& c, const History& h, int16_t* samples, int32_t n,
                                         const Quad (&gain)[Quads], const EQValues& gains) {
    ChannelBody(c, h, samples, n, gain, gains);
}
const bool HasAvx2 = __builtin_cpu_supports("avx2");
#else
const bool HasAvx2 = false;
#endif

// The recursion and the filters with sums, in the AVX2 code when wide.
void Chain(bool wide, const Coefficients& c, History& h, const int16_t* in, int32_t n) {
#if defined(__x86_64__) || defined(__i386__)
    if (wide) return ChainWide(c, h, in, n);
#endif
    ChainBody(c, h, in, n);
}

void Channel(bool wide, const Coefficients& c, const History& h, int16_t* samples, int32_t n,
             const Quad (&gain)[Quads], const EQValues& gains) {
#if defined(__x86_64__) || defined(__i386__)
    if (wide) return ChannelWide(c, h, samples, n, gain, gains);
#endif
    ChannelBody(c, h, samples, n, gain, gains);
}

// A count of blocks done, on a cache line of its own.
struct alignas(64) Counter {
    std::atomic<int32_t> Done{0};

    void Publish(int32_t done) {
        Done.store(done, std::memory_order_release);
        Done.notify_all();
    }
    // Returns once at least done blocks are done: spins a little longer than
    // a recursion takes for a block (a few microseconds), then sleeps.
    void AwaitAtLeast(int32_t done) const {
        for (int spin = 0; spin < 512; ++spin) {
            if (Done.load(std::memory_order_acquire) >= done) return;
#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();
#endif
        }
        for (;;) {
            const int32_t now = Done.load(std::memory_order_acquire);
            if (now >= done) return;
            Done.wait(now, std::memory_order_acquire);
        }
    }
};

} // namespace

EqualiserBank::EqualiserBank(WorkerTeam& team, bool wide) : team_(team), wide_(wide && HasAvx2) {}
EqualiserBank::~EqualiserBank() = default;

// Two members run the left and the right channel's recursion alone through
// the blocks, noting where it stands at the start of each; every member then
// takes blocks in order and runs the filters over each again from there, now
// with the sums.
void EqualiserBank::Run(EqualiserState& state, int16_t* samples, int32_t count, bool storeLeft,
                        bool storeRight, const EQValues& gains) {
    if (count < 1) return;
    const int p = static_cast<int>((state.P + static_cast<int64_t>(count)) % 3);
    const bool store[2] = {storeLeft, storeRight};
    const Coefficients c;
    alignas(32) double lanes[Lanes] = {};
    for (int b = 0; b < EQBands; ++b) lanes[b] = 2 * gains[b];
    Quad gain[Quads];
    for (int j = 0; j < Quads; ++j) Load(gain[j], lanes + 4 * j);
    const int32_t blocks = (count - 1) / Block + 1;
    starts_.resize(2 * static_cast<size_t>(blocks));
    History ends[2] = {History(state, 0), History(state, 1)};
    Counter passed[2]; // blocks each recursion has read
    std::atomic<int32_t> next{0};

    auto lead = [&](int ch) {
        History& h = ends[ch];
        const int16_t* in = samples + ch;
        for (int32_t t = 0; t < blocks; ++t) {
            const int32_t first = t * Block, n = std::min(Block, count - first);
            starts_[2 * static_cast<size_t>(t) + ch] = h;
            if (t + 1 < blocks) {
                Chain(wide_, c, h, in + 2 * static_cast<ptrdiff_t>(first), n);
            } else { // the outputs before the last one's are kept aside for the state
                Chain(wide_, c, h, in + 2 * static_cast<ptrdiff_t>(first), n - 1);
                h.X3 = h.X2;
                std::copy(std::begin(h.U2), std::end(h.U2), h.U3);
                Chain(wide_, c, h, in + 2 * static_cast<ptrdiff_t>(count - 1), 1);
            }
            passed[ch].Publish(t + 1);
        }
    };
    // Both channels of a block go to one member, once both recursions have
    // read it, so that no two threads write into the same cache lines and no
    // recursion reads from lines being written.
    auto work = [&] {
        for (int32_t t; (t = next.fetch_add(1, std::memory_order_relaxed)) < blocks;) {
            const int32_t first = t * Block, n = std::min(Block, count - first);
            passed[0].AwaitAtLeast(t + 1);
            passed[1].AwaitAtLeast(t + 1);
            for (int ch = 0; ch < 2; ++ch)
                if (store[ch])
                    Channel(wide_, c, starts_[2 * static_cast<size_t>(t) + ch],
                            samples + 2 * static_cast<ptrdiff_t>(first) + ch, n, gain, gains);
        }
    };
    // Whoever comes first takes the right channel's recursion; the caller
    // takes it when no one has come by the time the left one is through.
    std::atomic<bool> rightTaken{false};
    team_.Run([&](int member) {
        if (member == 0) lead(0);
        if (!rightTaken.exchange(true)) lead(1);
        work();
    });
    for (int ch = 0; ch < 2; ++ch) ends[ch].StoreInto(state, ch, p);
    state.P = p;
}

} // namespace vornel
