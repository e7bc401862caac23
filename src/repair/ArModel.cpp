#include "repair/ArModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vornel {

void ArWork::Reserve(int32_t samples, int order, int32_t gap) {
    F.reserve(samples);
    B.reserve(samples);
    Model.reserve(order + 1);
    Starts.reserve(4); // two stretches, the gap's sides, and their end
    Known.reserve(static_cast<size_t>(gap) + order);
    Band.reserve(static_cast<size_t>(gap) * (std::min(order, gap - 1) + 1));
    Lags.reserve(order + 1);
    Partial.reserve(static_cast<size_t>(std::min(order, gap - 1) + 1) * (order + 1));
    Rhs.reserve(gap);
    FactorModel.reserve(order + 1);
    FactorLags.reserve(order + 1);
    Factor.reserve(static_cast<size_t>(gap) * (order + 1));
}

namespace {

// Four doubles, which the compiler's vector code holds in one register or two.
using Quad = double __attribute__((vector_size(32)));

// (By reference, as quads are passed in registers only where AVX is on.)
[[gnu::always_inline]] inline void Load(Quad& v, const double* p) {
    std::memcpy(&v, p, sizeof v);
}

[[gnu::always_inline]] inline void Store(double* p, const Quad& v) {
    std::memcpy(p, &v, sizeof v);
}

// Adds the sums of a stage to sums, for the stretch whose forward errors
// run on from fs and backward errors, one sample behind, from bs (n each):
// lane l takes the products of samples l, l + 4, ... below the last whole
// four, lane 0 the rest after them.
[[gnu::always_inline]] inline void StageSums(const double* fs, const double* bs, size_t n,
                                             double (&sums)[2][4]) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (int l = 0; l < 4; ++l) {
            sums[0][l] += fs[i + l] * bs[i + l];
            sums[1][l] += fs[i + l] * fs[i + l] + bs[i + l] * bs[i + l];
        }
    for (; i < n; ++i) {
        sums[0][0] += fs[i] * bs[i];
        sums[1][0] += fs[i] * fs[i] + bs[i] * bs[i];
    }
}

// The fit's stages over the errors f and b of the stretches from starts,
// into a (a[0] = 1 and the rest 0 on entry).
[[gnu::always_inline]] inline void BurgStages(std::vector<double>& f, std::vector<double>& b,
                                              const std::vector<size_t>& starts, int order,
                                              ArCoefficients& a) {
    // At stage m a stretch from s to e holds its forward errors from s + m
    // on in f and its backward errors, one sample behind them, from s on in
    // b: the update is then sample by sample, and the sums run four at once.
    // Each stage's update takes the next stage's sums on the way, in the
    // same lanes and order as StageSums.
    const auto length = [&](size_t j) { return starts[j + 1] - starts[j]; };
    double sums[2][4] = {};
    for (size_t j = 0; j + 1 < starts.size(); ++j)
        if (length(j) > 1) StageSums(f.data() + starts[j] + 1, b.data() + starts[j], length(j) - 1, sums);
    for (int m = 1; m <= order; ++m) {
        const double num = (sums[0][0] + sums[0][1]) + (sums[0][2] + sums[0][3]);
        const double den = (sums[1][0] + sums[1][1]) + (sums[1][2] + sums[1][3]);
        if (!(den > 0)) break; // nothing left to predict
        const double k = -2.0 * num / den;
        // a[i] + k a[m - i] for i = 1 .. m - 1, in place pair by pair.
        for (int i = 1, j = m - 1; i <= j; ++i, --j) {
            const double ai = a[i], aj = a[j];
            a[i] = ai + k * aj;
            a[j] = aj + k * ai;
        }
        a[m] = k;
        Quad cross = {}, power = {}; // the next stage's sums, lane by lane
        for (size_t j = 0; j + 1 < starts.size(); ++j) {
            if (length(j) <= static_cast<size_t>(m)) continue;
            const size_t n = length(j) - m, pairs = n - 1; // the next stage's
            double* __restrict fs = f.data() + starts[j] + m;
            double* __restrict bs = b.data() + starts[j];
            // Four samples at a time: their updates, and the next stage's
            // products of the new backward errors with the new forward errors
            // one sample on (that one's update is made again with the next four).
            size_t i = 0;
            for (; i + 4 <= pairs; i += 4) {
                Quad f0, b0, f1, b1;
                Load(f0, fs + i), Load(b0, bs + i), Load(f1, fs + i + 1), Load(b1, bs + i + 1);
                const Quad fn = f0 + k * b0, bn = b0 + k * f0, fo = f1 + k * b1;
                Store(fs + i, fn);
                Store(bs + i, bn);
                cross += fo * bn;
                power += fo * fo + bn * bn;
            }
            for (size_t u = i; u < n; ++u) {
                const double fi = fs[u], bi = bs[u];
                fs[u] = fi + k * bi;
                bs[u] = bi + k * fi;
            }
            for (; i < pairs; ++i) {
                cross[0] += fs[i + 1] * bs[i];
                power[0] += fs[i + 1] * fs[i + 1] + bs[i] * bs[i];
            }
        }
        for (int l = 0; l < 4; ++l) sums[0][l] = cross[l], sums[1][l] = power[l];
    }
}

// Samples filtered side by side, in quads: independent sums, which the
// vector code runs together.
constexpr int Quads = 4;

// out[n] = start(n) + c[1] in[n + Step] + ... + c[p] in[n + Step p] for n =
// from .. to - 1, summed term by term from the first; start(n) is in[n] when
// FromSample, else 0 with the terms from c[0] in[n] on.
template <int Step, bool FromSample>
[[gnu::always_inline]] inline void FilterBody(const double* in, const double* c, int p, int32_t from,
                                              int32_t to, double* out) {
    constexpr int first = FromSample ? 1 : 0;
    int32_t n = from;
    for (; n + 4 * Quads <= to; n += 4 * Quads) {
        Quad sum[Quads];
        for (int q = 0; q < Quads; ++q)
            if (FromSample)
                Load(sum[q], in + n + 4 * q);
            else
                sum[q] = Quad{};
        for (int k = first; k <= p; ++k) {
            const double ck = c[k], *at = in + n + Step * k;
            for (int q = 0; q < Quads; ++q) {
                Quad v;
                Load(v, at + 4 * q);
                sum[q] += ck * v;
            }
        }
        for (int q = 0; q < Quads; ++q) Store(out + n + 4 * q, sum[q]);
    }
    for (; n < to; ++n) {
        double sum = FromSample ? in[n] : 0.0;
        for (int k = first; k <= p; ++k) sum += c[k] * in[n + Step * k];
        out[n] = sum;
    }
}

// The fit's stages and the filters are built twice, the second time for
// AVX2, which the processor runs where it has it: the same operations in the
// same order, four doubles to an instruction (no fused multiply-add).
#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] void BurgStagesWide(std::vector<double>& f, std::vector<double>& b,
                                            const std::vector<size_t>& starts, int order, ArCoefficients& a) {
    BurgStages(f, b, starts, order, a);
}

template <int Step, bool FromSample>
[[gnu::target("avx2")]] void FilterWide(const double* in, const double* c, int p, int32_t from, int32_t to,
                                        double* out) {
    FilterBody<Step, FromSample>(in, c, p, from, to, out);
}

bool Wide() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

void BurgStagesOf(std::vector<double>& f, std::vector<double>& b, const std::vector<size_t>& starts,
                  int order, ArCoefficients& a) {
#if defined(__x86_64__) || defined(__i386__)
    if (Wide()) return BurgStagesWide(f, b, starts, order, a);
#endif
    BurgStages(f, b, starts, order, a);
}

template <int Step, bool FromSample>
void Filter(const double* in, const double* c, int p, int32_t from, int32_t to, double* out) {
#if defined(__x86_64__) || defined(__i386__)
    if (Wide()) return FilterWide<Step, FromSample>(in, c, p, from, to, out);
#endif
    FilterBody<Step, FromSample>(in, c, p, from, to, out);
}

// The fall of a span by shapes (see SpanReduction::At): the sum of the
// squared products of the l rows of length samples from rows with w, each
// product in four sums of its own, which run side by side.
[[gnu::always_inline]] inline double ShapedFallBody(const double* rows, size_t l, int length,
                                                    const double* w) {
    double fall = 0;
    for (size_t j = 0; j < l; ++j) {
        const double* row = rows + j * length;
        Quad y = {};
        int i = 0;
        for (; i + 3 < length; i += 4) {
            Quad r, v;
            Load(r, row + i), Load(v, w + i);
            y += r * v;
        }
        for (; i < length; ++i) y[0] += row[i] * w[i];
        const double sum = (y[0] + y[1]) + (y[2] + y[3]);
        fall += sum * sum;
    }
    return fall;
}

// The fall of a span free in each sample: |C^-1 w|^2 from the inverse's
// columns, column by column so that each step runs over independent sums.
[[gnu::always_inline]] inline double FreeFallBody(const double* inverse, size_t l, const double* w,
                                                  double* y) {
    std::fill_n(y, l, 0.0);
    const double* column = inverse;
    for (size_t j = 0; j < l; ++j) {
        const double wj = w[j];
        for (size_t i = j; i < l; ++i) y[i] += column[i - j] * wj;
        column += l - j;
    }
    double fall = 0;
    for (size_t i = 0; i < l; ++i) fall += y[i] * y[i];
    return fall;
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] double ShapedFallWide(const double* rows, size_t l, int length, const double* w) {
    return ShapedFallBody(rows, l, length, w);
}

[[gnu::target("avx2")]] double FreeFallWide(const double* inverse, size_t l, const double* w, double* y) {
    return FreeFallBody(inverse, l, w, y);
}
#endif

double ShapedFall(const double* rows, size_t l, int length, const double* w) {
#if defined(__x86_64__) || defined(__i386__)
    if (Wide()) return ShapedFallWide(rows, l, length, w);
#endif
    return ShapedFallBody(rows, l, length, w);
}

double FreeFall(const double* inverse, size_t l, const double* w, double* y) {
#if defined(__x86_64__) || defined(__i386__)
    if (Wide()) return FreeFallWide(inverse, l, w, y);
#endif
    return FreeFallBody(inverse, l, w, y);
}

} // namespace

void BurgFit(std::span<const std::span<const double>> stretches, int order, ArCoefficients& a, ArWork& work) {
    a.assign(order + 1, 0.0);
    a[0] = 1.0;
    // Forward and backward errors of every stretch, one after another.
    std::vector<double>&f = work.F, &b = work.B;
    std::vector<size_t>& starts = work.Starts;
    f.clear();
    starts.clear();
    for (const auto& s : stretches) {
        starts.push_back(f.size());
        f.insert(f.end(), s.begin(), s.end());
    }
    starts.push_back(f.size());
    b.assign(f.begin(), f.end());
    BurgStagesOf(f, b, starts, order, a);
}

void BurgFit(std::span<const double> x, int order, ArCoefficients& a, ArWork& work) {
    const std::span<const double> one[] = {x};
    BurgFit(one, order, a, work);
}

ArCoefficients BurgFit(std::span<const std::span<const double>> stretches, int order) {
    ArWork work;
    ArCoefficients a;
    BurgFit(stretches, order, a, work);
    return a;
}

ArCoefficients BurgFit(std::span<const double> x, int order) {
    const std::span<const double> one[] = {x};
    return BurgFit(one, order);
}

void PredictionError(std::span<const double> x, const ArCoefficients& a, std::span<double> e) {
    const int p = static_cast<int>(a.size()) - 1;
    const size_t n = x.size();
    const size_t full = std::min<size_t>(p, n);
    for (size_t i = 0; i < full; ++i) {
        double sum = x[i];
        for (size_t k = 1; k <= i; ++k) sum += a[k] * x[i - k];
        e[i] = sum;
    }
    Filter<-1, true>(x.data(), a.data(), p, static_cast<int32_t>(full), static_cast<int32_t>(n), e.data());
}

void ForwardErrors(std::span<const double> x, const ArCoefficients& a, int32_t from, int32_t to, double* e) {
    Filter<-1, true>(x.data(), a.data(), static_cast<int>(a.size()) - 1, from, to, e);
}

void BackwardErrors(std::span<const double> x, const ArCoefficients& a, int32_t from, int32_t to, double* b) {
    Filter<1, true>(x.data(), a.data(), static_cast<int>(a.size()) - 1, from, to, b);
}

void InterpolationError(std::span<const double> e, const ArCoefficients& a, std::span<double> d) {
    const int p = static_cast<int>(a.size()) - 1;
    const int32_t n = static_cast<int32_t>(e.size());
    const int32_t full = std::max(0, n - p); // d[i] needs e up to i + p
    Filter<1, false>(e.data(), a.data(), p, 0, full, d.data());
    std::fill(d.begin() + full, d.begin() + n, 0.0);
}

bool SpanReduction::Fit(const ArCoefficients& a, int length, int shapes) {
    const int p = static_cast<int>(a.size()) - 1;
    length_ = length;
    shapes_ = std::clamp(shapes, 0, length);
    const size_t l = Freedom(), span = length;
    // The correlations of the coefficients, R's diagonals.
    std::vector<double>& lags = lags_;
    lags.assign(span, 0.0);
    for (int lag = 0; lag < length && lag <= p; ++lag)
        for (int k = 0; k + lag <= p; ++k) lags[lag] += a[k] * a[k + lag];
    // The matrix factored: R itself, or H'RH for the shapes H.
    std::vector<double>& c = factor_;
    c.assign(l * l, 0.0);
    if (shapes_ == 0) {
        for (size_t i = 0; i < l; ++i)
            for (size_t j = 0; j <= i; ++j) c[i * l + j] = lags[i - j];
    } else {
        if (shapeLength_ != length || shape_.size() != span * l) { // the shapes depend on the span alone
            shape_.resize(span * l);
            for (size_t i = 0; i < span; ++i)
                for (size_t j = 0; j < l; ++j)
                    shape_[i * l + j] =
                        std::cos(std::numbers::pi * static_cast<double>(j) * (i + 0.5) / length);
            shapeLength_ = length;
        }
        std::vector<double>& rh = work_; // R H
        rh.assign(span * l, 0.0);
        for (size_t i = 0; i < span; ++i)
            for (size_t m = 0; m < span; ++m)
                for (size_t j = 0; j < l; ++j)
                    rh[i * l + j] += lags[i > m ? i - m : m - i] * shape_[m * l + j];
        for (size_t i = 0; i < l; ++i)
            for (size_t j = 0; j <= i; ++j)
                for (size_t m = 0; m < span; ++m) c[i * l + j] += shape_[m * l + i] * rh[m * l + j];
    }
    // Its Cholesky factor C (G = C C') in place, row by row.
    for (size_t i = 0; i < l; ++i)
        for (size_t j = 0; j <= i; ++j) {
            double sum = c[i * l + j];
            for (size_t k = 0; k < j; ++k) sum -= c[i * l + k] * c[j * l + k];
            if (i == j) {
                if (!(sum > 1e-12)) return false;
                c[i * l + i] = std::sqrt(sum);
            } else {
                c[i * l + j] = sum / c[j * l + j];
            }
        }
    // The fall is |C^-1 w|^2: C^-1 by columns, each from its diagonal down.
    inverse_.assign(l * (l + 1) / 2, 0.0);
    for (size_t j = 0; j < l; ++j) {
        double* column = inverse_.data() + Column(j);
        column[0] = 1 / c[j * l + j];
        for (size_t i = j + 1; i < l; ++i) {
            double sum = 0;
            for (size_t k = j; k < i; ++k) sum -= c[i * l + k] * column[k - j];
            column[i - j] = sum / c[i * l + i];
        }
    }
    solved_.assign(l, 0.0);
    if (shapes_ > 0) { // C^-1 H', so that the fall is the sum of its rows' products with w, squared
        projected_.assign(l * span, 0.0); // by row, then sample
        for (size_t j = 0; j < l; ++j)
            for (size_t m = 0; m <= j; ++m) {
                const double v = inverse_[Column(m) + (j - m)];
                for (size_t i = 0; i < span; ++i) projected_[j * span + i] += v * shape_[i * l + m];
            }
    }
    return true;
}

double SpanReduction::At(std::span<const double> d, int32_t t) {
    const double* w = d.data() + t;
    if (shapes_ > 0) return ShapedFall(projected_.data(), Freedom(), length_, w);
    return FreeFall(inverse_.data(), Freedom(), w, solved_.data());
}

namespace {

// Makes work's factor of the equations under the model a hold rows 0 ..
// rows - 1 (see ArWork::Factor); false when one of them is singular. Each
// row as ArInterpolate factors it, the terms in the same order.
bool FactorRows(const ArCoefficients& a, int32_t rows, ArWork& work) {
    const int p = static_cast<int>(a.size()) - 1, w = p + 1;
    if (work.FactorModel != a) {
        work.FactorModel = a;
        work.Factored = 0;
        work.FactorFailed = false;
        work.FactorLags.assign(w, 0.0);
        for (int d = 0; d < w; ++d)
            for (int k = 0; k + d <= p; ++k) work.FactorLags[d] += a[k] * a[k + d];
    }
    if (rows <= work.Factored) return true;
    if (work.FactorFailed) return false;
    std::vector<double>&r = work.Factor, &c = work.FactorLags;
    r.resize(static_cast<size_t>(rows) * w);
    for (int32_t i = work.Factored; i < rows; ++i) {
        for (int d = std::min<int32_t>(w - 1, i); d >= 0; --d) {
            const int32_t j = i - d;
            double sum = c[d];
            for (int k = 1; d + k < w && j - k >= 0; ++k)
                sum -= r[static_cast<size_t>(i) * w + d + k] * r[static_cast<size_t>(j) * w + k];
            if (d == 0) {
                if (!(sum > 1e-12)) {
                    work.Factored = i;
                    work.FactorFailed = true;
                    return false;
                }
                r[static_cast<size_t>(i) * w] = std::sqrt(sum);
            } else {
                r[static_cast<size_t>(i) * w + d] = sum / r[static_cast<size_t>(j) * w];
            }
        }
    }
    work.Factored = rows;
    return true;
}

} // namespace

bool ArInterpolate(std::span<double> x, int32_t first, int32_t last, const ArCoefficients& a) {
    ArWork work;
    return ArInterpolate(x, first, last, a, work);
}

bool ArInterpolate(std::span<double> x, int32_t first, int32_t last, const ArCoefficients& a, ArWork& work) {
    const int p = static_cast<int>(a.size()) - 1;
    const int32_t size = static_cast<int32_t>(x.size());
    first = std::max(first, 0);
    last = std::min(last, size - 1);
    const int32_t m = last - first + 1;
    if (m <= 0) return true;
    // Every error e[n] with n in first .. nLast holds at least one unknown.
    const int32_t nLast = std::min(last + p, size - 1);
    // The errors of the known samples alone.
    std::vector<double>& known = work.Known;
    known.assign(nLast - first + 1, 0.0);
    for (int32_t n = first; n <= nLast; ++n) {
        // The terms of the samples after the gap, then of those before it.
        double sum = 0;
        for (int k = 0, end = std::min(p, n - last - 1); k <= end; ++k) sum += a[k] * x[n - k];
        for (int k = n - first + 1, end = std::min(p, n); k <= end; ++k) sum += a[k] * x[n - k];
        known[n - first] = sum;
    }
    // The band of the normal equations: r[i][d] = R(i, i - d), d = 0 .. p
    // (and d < m). Where the errors run on p samples past the gap, R is
    // Toeplitz: the model's autocorrelation c[d] = sum a[k] a[k + d].
    const int w = std::min(p, m - 1) + 1;
    std::vector<double>&r = work.Band, &rhs = work.Rhs, &c = work.Lags;
    r.assign(static_cast<size_t>(m) * w, 0.0);
    rhs.assign(m, 0.0);
    c.assign(w, 0.0);
    for (int d = 0; d < w; ++d)
        for (int k = 0; k + d <= p; ++k) c[d] += a[k] * a[k + d];
    // The rows whose errors all lie inside x are the model's alone: those of
    // its factor, kept from gap to gap.
    const int32_t toeplitz = std::clamp(nLast - p - first + 1, 0, m);
    if (!FactorRows(a, toeplitz, work)) return false;
    for (int32_t i = 0; i < toeplitz; ++i)
        for (int d = 0; d < w && d <= i; ++d)
            r[static_cast<size_t>(i) * w + d] = work.Factor[static_cast<size_t>(i) * (p + 1) + d];
    // The rows after them hold the model's autocorrelation cut off where
    // the errors leave x: R(i, i - d) = a[0] a[d] + ... + a[t] a[t + d],
    // summed in that order up to t = nLast - (first + i), each one a running
    // sum of the lag's products (partial[d][t]).
    std::vector<double>& partial = work.Partial;
    if (toeplitz < m) {
        partial.resize(static_cast<size_t>(w) * (p + 1));
        for (int d = 0; d < w; ++d) {
            double sum = 0;
            for (int t = 0; t + d <= p; ++t)
                partial[static_cast<size_t>(d) * (p + 1) + t] = sum += a[t] * a[t + d];
        }
    }
    for (int32_t i = 0; i < m; ++i) {
        const int32_t ui = first + i;
        for (int d = 0; i >= toeplitz && d < w && d <= i; ++d) { // the rest are factored
            const int32_t uj = ui - d;                           // uj <= ui
            if (uj + p <= nLast) {
                r[static_cast<size_t>(i) * w + d] = c[d];
                continue;
            }
            r[static_cast<size_t>(i) * w + d] = partial[static_cast<size_t>(d) * (p + 1) + (nLast - ui)];
        }
        double sum = 0;
        for (int32_t n = ui; n <= std::min(ui + p, nLast); ++n) sum += a[n - ui] * known[n - first];
        rhs[i] = -sum;
    }
    // Band Cholesky, R = L L^T, L stored as the band of r.
    for (int32_t i = toeplitz; i < m; ++i) {
        for (int d = std::min<int32_t>(w - 1, i); d >= 0; --d) {
            const int32_t j = i - d;
            double sum = r[static_cast<size_t>(i) * w + d];
            for (int k = 1; d + k < w && j - k >= 0; ++k)
                sum -= r[static_cast<size_t>(i) * w + d + k] * r[static_cast<size_t>(j) * w + k];
            if (d == 0) {
                if (!(sum > 1e-12)) return false;
                r[static_cast<size_t>(i) * w] = std::sqrt(sum);
            } else {
                r[static_cast<size_t>(i) * w + d] = sum / r[static_cast<size_t>(j) * w];
            }
        }
    }
    // L y = rhs, then L^T z = y.
    for (int32_t i = 0; i < m; ++i) {
        double sum = rhs[i];
        for (int d = 1; d < w && d <= i; ++d) sum -= r[static_cast<size_t>(i) * w + d] * rhs[i - d];
        rhs[i] = sum / r[static_cast<size_t>(i) * w];
    }
    for (int32_t i = m - 1; i >= 0; --i) {
        double sum = rhs[i];
        for (int d = 1; d < w && i + d < m; ++d) sum -= r[static_cast<size_t>(i + d) * w + d] * rhs[i + d];
        rhs[i] = sum / r[static_cast<size_t>(i) * w];
    }
    std::copy(rhs.begin(), rhs.end(), x.begin() + first);
    return true;
}

bool ArRestore(std::span<double> x, int32_t first, int32_t last, int order) {
    ArWork work;
    return ArRestore(x, first, last, order, work);
}

bool ArRestore(std::span<double> x, int32_t first, int32_t last, int order, ArWork& work) {
    const int32_t size = static_cast<int32_t>(x.size());
    first = std::max(first, 0);
    last = std::min(last, size - 1);
    if (first > last) return true;
    const std::span<const double> before(x.data(), first), after(x.data() + last + 1, size - last - 1);
    const int32_t good = first + (size - last - 1);
    const int p = std::min<int32_t>(order, good / 2);
    if (p < 1) return false;
    const std::span<const double> sides[] = {before, after};
    BurgFit(sides, p, work.Model, work);
    return ArInterpolate(x, first, last, work.Model, work);
}

} // namespace vornel
