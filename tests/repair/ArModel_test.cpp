// The AR model: Burg's fit of a known process, the prediction error, the
// least-squares interpolation checked against a dense solution and against
// signals whose missing part is known, and the interpolation error and the
// fall a span's rebuilding brings (free or by smooth shapes), against the
// theory and the interpolation.
#include "repair/ArModel.h"

#include <cmath>
#include <numbers>
#include <random>

#include <gtest/gtest.h>

namespace vornel::test {
namespace {

// x[n] = -a[1] x[n-1] - ... - a[p] x[n-p] + w[n], w white and Gaussian.
std::vector<double> ArProcess(const std::vector<double>& a, size_t n, unsigned seed,
                              std::vector<double>* w = nullptr) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 100.0);
    std::vector<double> x(n, 0.0);
    if (w) w->assign(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        double v = noise(random);
        if (w) (*w)[i] = v;
        for (size_t k = 1; k < a.size() && k <= i; ++k) v -= a[k] * x[i - k];
        x[i] = v;
    }
    return x;
}

TEST(ArModel, BurgFindsTheCoefficientsOfAKnownProcess) {
    const std::vector<std::vector<double>> processes = {
        {1.0, -0.9},                   // a first-order low pass
        {1.0, -1.6, 0.8},              // a resonance
        {1.0, -1.2, 0.66, -0.48, 0.4}, // two resonances
    };
    for (const auto& a : processes) {
        const std::vector<double> x = ArProcess(a, 200000, 7);
        const ArCoefficients fit = BurgFit(x, static_cast<int>(a.size()) - 1);
        ASSERT_EQ(fit.size(), a.size());
        for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(fit[k], a[k], 0.02) << "a[" << k << "]";
        // A higher order finds nothing beyond the true one.
        const ArCoefficients over = BurgFit(x, 8);
        for (size_t k = a.size(); k < over.size(); ++k) EXPECT_NEAR(over[k], 0.0, 0.02);
    }
}

TEST(ArModel, StretchesAreFittedTogetherAndSilenceEndsTheFit) {
    const std::vector<double> a = {1.0, -1.6, 0.8};
    const std::vector<double> x = ArProcess(a, 100000, 3);
    const std::span<const double> all(x);
    const std::span<const double> halves[] = {all.subspan(0, 40000), all.subspan(60000)};
    const ArCoefficients fit = BurgFit(halves, 2);
    EXPECT_NEAR(fit[1], -1.6, 0.02);
    EXPECT_NEAR(fit[2], 0.8, 0.02);
    const std::vector<double> silence(1000, 0.0);
    EXPECT_EQ(BurgFit(silence, 4), (ArCoefficients{1.0, 0, 0, 0, 0}));
}

TEST(ArModel, ThePredictionErrorOfTheTrueModelIsTheInnovation) {
    const std::vector<double> a = {1.0, -1.6, 0.8};
    std::vector<double> w;
    const std::vector<double> x = ArProcess(a, 500, 5, &w);
    std::vector<double> e(x.size());
    PredictionError(x, a, e);
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(e[i], w[i], 1e-9) << i;
}

// The same least-squares problem solved densely: the unknowns u minimise
// sum over n of (sum_k a[k] x[n-k])^2 over every n whose error holds one.
std::vector<double> DenseSolution(const std::vector<double>& x, int first, int last,
                                  const ArCoefficients& a) {
    const int p = static_cast<int>(a.size()) - 1, m = last - first + 1;
    const int nLast = std::min<int>(last + p, static_cast<int>(x.size()) - 1);
    std::vector<std::vector<double>> rows; // each row: m coefficients, then the known part
    for (int n = first; n <= nLast; ++n) {
        std::vector<double> row(m + 1, 0.0);
        for (int k = 0; k <= p && n - k >= 0; ++k) {
            const int i = n - k;
            if (i >= first && i <= last)
                row[i - first] += a[k];
            else
                row[m] += a[k] * x[i];
        }
        rows.push_back(row);
    }
    // Normal equations, then Gauss-Jordan elimination with pivoting.
    std::vector<std::vector<double>> g(m, std::vector<double>(m + 1, 0.0));
    for (const auto& row : rows)
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j < m; ++j) g[i][j] += row[i] * row[j];
            g[i][m] -= row[i] * row[m];
        }
    for (int c = 0; c < m; ++c) {
        int pivot = c;
        for (int r = c + 1; r < m; ++r)
            if (std::abs(g[r][c]) > std::abs(g[pivot][c])) pivot = r;
        std::swap(g[c], g[pivot]);
        for (int r = 0; r < m; ++r) {
            if (r == c) continue;
            const double f = g[r][c] / g[c][c];
            for (int j = c; j <= m; ++j) g[r][j] -= f * g[c][j];
        }
    }
    std::vector<double> u(m);
    for (int i = 0; i < m; ++i) u[i] = g[i][m] / g[i][i];
    return u;
}

// The filters run several samples side by side: every sample, those of the
// ragged ends too, is exactly the sum taken term by term in order.
TEST(ArModel, TheFiltersGiveEachSampleItsSumInOrder) {
    const std::vector<double> x = ArProcess({1.0, -1.2, 0.66, -0.48, 0.4}, 160, 5);
    for (const int order : {1, 4, 30}) {
        const ArCoefficients a = BurgFit(x, order);
        const int32_t size = static_cast<int32_t>(x.size());
        for (const auto& [from, to] : {std::pair{order, order + 1},
                                       {order, order + 7},
                                       {order + 3, order + 20},
                                       {order, size - order},
                                       {order + 1, size - order - 1}}) {
            std::vector<double> e(x.size(), -1.0), b(x.size(), -1.0);
            ForwardErrors(x, a, from, to, e.data());
            BackwardErrors(x, a, from, to, b.data());
            for (int32_t n = 0; n < size; ++n) {
                double forward = x[n], backward = x[n];
                for (int k = 1; k <= order && n >= from && n < to; ++k) {
                    forward += a[k] * x[n - k];
                    backward += a[k] * x[n + k];
                }
                const bool inside = n >= from && n < to;
                EXPECT_EQ(e[n], inside ? forward : -1.0) << order << " " << from << " " << to << " " << n;
                EXPECT_EQ(b[n], inside ? backward : -1.0) << order << " " << from << " " << to << " " << n;
            }
        }
        std::vector<double> e(x.size()), d(x.size(), -1.0);
        PredictionError(x, a, e);
        InterpolationError(e, a, d);
        for (int32_t n = 0; n < size; ++n) {
            double sum = 0;
            for (int k = 0; k <= order && n + order < size; ++k) sum += a[k] * e[n + k];
            EXPECT_EQ(d[n], sum) << order << " " << n;
        }
    }
}

TEST(ArModel, InterpolationSolvesTheLeastSquaresProblem) {
    const ArCoefficients a = {1.0, -1.2, 0.66, -0.48, 0.4};
    // A model of far higher order than the gaps, as repairs use.
    const ArCoefficients high = BurgFit(ArProcess(a, 400, 3), 24);
    struct Case {
        int first, last;
        const ArCoefficients& model;
    };
    // Inside, at the start, at the end, a gap longer than the order, and
    // gaps whose errors run past the end or not.
    for (const Case c : {Case{40, 45, a}, Case{0, 3, a}, Case{95, 99, a}, Case{30, 60, a}, Case{50, 50, a},
                         Case{40, 42, high}, Case{90, 93, high}, Case{60, 75, high}}) {
        std::vector<double> x = ArProcess(a, 100, 11);
        const std::vector<double> expected = DenseSolution(x, c.first, c.last, c.model);
        for (int i = c.first; i <= c.last; ++i) x[i] = 12345.0; // the damage must not matter
        ASSERT_TRUE(ArInterpolate(x, c.first, c.last, c.model));
        for (int i = c.first; i <= c.last; ++i)
            EXPECT_NEAR(x[i], expected[i - c.first], 1e-6 * (1 + std::abs(expected[i - c.first])))
                << c.first << ".." << c.last << " at " << i;
    }
}

TEST(ArModel, ASineWithAGapIsRestored) {
    // Two tones and a little noise, as a recording holds them.
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (const int gap : {1, 5, 40, 100, 400}) {
        std::vector<double> x(4096), original(4096);
        for (size_t i = 0; i < x.size(); ++i)
            original[i] = x[i] = 8000 * std::sin(2 * std::numbers::pi * 440.0 * i / 44100) +
                                 3000 * std::sin(2 * std::numbers::pi * 1234.5 * i / 44100 + 1) +
                                 noise(random);
        const int first = 2000, last = first + gap - 1;
        for (int i = first; i <= last; ++i) x[i] = (i % 2) ? 30000 : -30000; // a scratch
        ASSERT_TRUE(ArRestore(x, first, last, ArRepairOrder));
        double worst = 0;
        for (size_t i = 0; i < x.size(); ++i) worst = std::max(worst, std::abs(x[i] - original[i]));
        EXPECT_LT(worst, 55.0) << "gap " << gap; // half a percent of the peak
    }
}

TEST(ArModel, NoisyMusicLikeSignalIsRestoredBetterThanAStraightLine) {
    // A resonant process: the gap's AR estimate is far closer than a line.
    const ArCoefficients a = {1.0, -1.8, 0.95};
    const std::vector<double> original = ArProcess(a, 3000, 21);
    std::vector<double> x = original;
    const int first = 1500, last = 1519;
    ASSERT_TRUE(ArRestore(x, first, last, ArRepairOrder));
    double arError = 0, lineError = 0;
    for (int i = first; i <= last; ++i) {
        const double line =
            original[first - 1] + (original[last + 1] - original[first - 1]) * (i - first + 1) / 21.0;
        arError += (x[i] - original[i]) * (x[i] - original[i]);
        lineError += (line - original[i]) * (line - original[i]);
    }
    EXPECT_LT(arError, lineError / 4);
}

TEST(ArModel, AGapWithoutGoodSamplesIsLeftAlone) {
    std::vector<double> x = {1, 2, 3};
    EXPECT_FALSE(ArRestore(x, 0, 2, ArRepairOrder));
    EXPECT_EQ(x, (std::vector<double>{1, 2, 3}));
}

// A tonal process: two sharp resonances, as a held chord gives.
const std::vector<double>& Tonal() {
    static const std::vector<double> a = [] {
        // (1 - 2 r cos w1 z^-1 + r^2 z^-2)(1 - 2 r cos w2 z^-1 + r^2 z^-2)
        const double r = 0.995, c1 = 2 * r * std::cos(0.05), c2 = 2 * r * std::cos(0.3);
        return std::vector<double>{1.0, -(c1 + c2), 2 * r * r + c1 * c2, -r * r * (c1 + c2), r * r * r * r};
    }();
    return a;
}

double SumOfSquares(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x * x;
    return sum;
}

TEST(ArModel, TheInterpolationErrorHasTheSpreadTheModelGives) {
    for (const auto& a : {std::vector<double>{1.0, -1.6, 0.8}, Tonal()}) {
        const size_t n = 200000;
        const std::vector<double> x = ArProcess(a, n, 5);
        std::vector<double> e(n), d(n);
        PredictionError(x, a, e);
        InterpolationError(e, a, d);
        // Innovations of spread 100: d spreads 100 times the root of the sum of a[k]^2.
        double sum = 0;
        for (size_t i = 100; i + 100 < n; ++i) sum += d[i] * d[i];
        const double spread = std::sqrt(sum / (n - 200));
        EXPECT_NEAR(spread / (100 * std::sqrt(SumOfSquares(a))), 1.0, 0.02);
        // d[n] is e's weighted sum over n .. n + p, 0 where that runs out.
        EXPECT_DOUBLE_EQ(d[n - 1], 0.0);
        EXPECT_DOUBLE_EQ(d[7],
                         e[7] + a[1] * e[8] + a[2] * e[9] + (a.size() > 3 ? a[3] * e[10] + a[4] * e[11] : 0));
    }
}

TEST(ArModel, ASpansFallIsWhatRebuildingItTakesAwayAndAChiSquareInTheModelsMusic) {
    const std::vector<double>& a = Tonal();
    const int p = static_cast<int>(a.size()) - 1;
    const size_t n = 100000;
    const std::vector<double> x = ArProcess(a, n, 9);
    std::vector<double> e(n), d(n);
    PredictionError(x, a, e);
    InterpolationError(e, a, d);
    for (const int length : {1, 2, 4, 16}) {
        SpanReduction span;
        ASSERT_TRUE(span.Fit(a, length));
        EXPECT_EQ(span.Length(), length);
        // Against the interpolation itself: the squared errors the span enters, before and after.
        for (const int32_t t : {500, 4321, 70000}) {
            std::vector<double> rebuilt(x.begin() + t - 2 * p, x.begin() + t + length + 2 * p);
            std::vector<double> before(rebuilt.size()), after(rebuilt.size());
            PredictionError(rebuilt, a, before);
            ASSERT_TRUE(ArInterpolate(rebuilt, 2 * p, 2 * p + length - 1, a));
            PredictionError(rebuilt, a, after);
            double fall = 0;
            for (size_t i = 2 * p; i < rebuilt.size() - p; ++i)
                fall += before[i] * before[i] - after[i] * after[i];
            EXPECT_NEAR(span.At(d, t), fall, 1e-6 * fall) << length << " at " << t;
        }
        // The fall of the music's own spans averages their length in error variances.
        double mean = 0;
        int count = 0;
        for (int32_t t = 100; t + length + 100 < static_cast<int32_t>(n); t += length, ++count)
            mean += span.At(d, t);
        EXPECT_NEAR(mean / count / (100.0 * 100.0), length, 0.05 * length) << length;
    }
}

TEST(ArModel, ABumpNoSingleErrorShowsStandsOutAsASpan) {
    // A half-sine bump of 5 samples, 10 innovation spreads high, over the tonal process.
    const std::vector<double>& a = Tonal();
    const size_t n = 20000;
    std::vector<double> x = ArProcess(a, n, 4);
    const int32_t at = 10000, length = 5;
    for (int k = 0; k < length; ++k) x[at + k] += 1000 * std::sin(std::numbers::pi * (k + 0.5) / length);
    std::vector<double> e(n), d(n);
    PredictionError(x, a, e);
    InterpolationError(e, a, d);
    // Its prediction errors stay within 5 spreads of the innovations', ...
    double largest = 0;
    for (int32_t i = at - 10; i < at + length + 10; ++i) largest = std::max(largest, std::abs(e[i]));
    EXPECT_LT(largest, 5 * 100.0);
    // ... while rebuilding a span of 8 over it takes away three times the 5^2
    // + 7 variances that a span's threshold at 5 spreads would be.
    SpanReduction span;
    ASSERT_TRUE(span.Fit(a, 8));
    double fall = 0;
    for (int32_t t = at - 8; t <= at; t += 2) fall = std::max(fall, span.At(d, t));
    EXPECT_GT(fall, 3 * (25 + 7) * 100.0 * 100.0);
}

TEST(ArModel, ASmoothSpanFindsRoundedPopsAndIsAChiSquareOfItsShapesInTheMusic) {
    const std::vector<double>& a = Tonal();
    const size_t n = 100000;
    std::vector<double> x = ArProcess(a, n, 11);
    // Rounded pops of 12 samples, none of them a half sine: a raised cosine,
    // a skewed hump that rises fast and falls slowly, and a flat-topped one.
    const int32_t width = 12;
    const std::vector<std::vector<double>> pops = {
        {0.07, 0.25, 0.5, 0.75, 0.93, 1.0, 0.93, 0.75, 0.5, 0.25, 0.07, 0.0},
        {0.3, 0.8, 1.0, 0.95, 0.85, 0.72, 0.6, 0.48, 0.36, 0.25, 0.15, 0.06},
        {0.2, 0.6, 0.9, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.9, 0.6, 0.2},
    };
    const int32_t at[] = {20000, 50000, 80000};
    for (size_t k = 0; k < pops.size(); ++k)
        for (int32_t i = 0; i < width; ++i) x[at[k] + i] += 20000 * pops[k][i];
    std::vector<double> e(n), d(n);
    PredictionError(x, a, e);
    InterpolationError(e, a, d);
    SpanReduction free, smooth, complete;
    ASSERT_TRUE(free.Fit(a, width));
    ASSERT_TRUE(smooth.Fit(a, width, 3));
    ASSERT_TRUE(complete.Fit(a, width, width));
    EXPECT_EQ(smooth.Length(), width);
    EXPECT_EQ(smooth.Freedom(), 3);
    EXPECT_EQ(free.Freedom(), width);
    // Each pop stands a hundred times above the music's smooth falls.
    for (size_t k = 0; k < pops.size(); ++k) EXPECT_GT(smooth.At(d, at[k]), 100 * (3 * 100.0 * 100.0)) << k;
    // As many shapes as samples free every sample; in the music the smooth
    // span's fall averages its three shapes' error variances.
    double mean = 0;
    int count = 0;
    for (int32_t t = 100; t + width + 100 < static_cast<int32_t>(n); t += width) {
        EXPECT_NEAR(complete.At(d, t), free.At(d, t), 1e-6 * free.At(d, t) + 1e-6) << t;
        if (std::abs(t - 50000) > 200 && std::abs(t - 20000) > 200 && std::abs(t - 80000) > 200)
            mean += smooth.At(d, t), ++count;
    }
    EXPECT_NEAR(mean / count / (100.0 * 100.0), 3, 0.15);
}

} // namespace
} // namespace vornel::test
