#pragma once
// Autoregressive models of a channel's samples: the Burg fit over one or more
// stretches of good samples, the prediction error of the inverse filter and
// the least-squares AR interpolation of a gap (after Janssen and Vaseghi),
// all in double precision.
#include <cstdint>
#include <span>
#include <vector>

namespace vornel {

// The model x[n] + a[1] x[n-1] + ... + a[p] x[n-p] = e[n]; a[0] is 1.
using ArCoefficients = std::vector<double>;

// The working storage of the fits and the interpolations. Kept by a caller
// that fits model after model, it makes them allocate nothing once it has
// room for the longest stretches, order and gap (Reserve).
struct ArWork {
    std::vector<double> F, B;             // the fit's errors
    std::vector<size_t> Starts;           // of each stretch in F and B
    std::vector<double> Known, Band, Rhs; // the interpolation's system
    std::vector<double> Lags;             // the model's autocorrelation
    std::vector<double> Partial;          // and its lags' running sums (see ArInterpolate)
    ArCoefficients Model;                 // the model ArRestore fits
    // The Cholesky factor of the interpolation's equations far enough from
    // the end of x that they are those of the model's autocorrelation: the
    // same for every gap under one model, which the first rows of a longer
    // gap's share with a shorter one's. Kept for the last model interpolated
    // with (FactorModel), Factored rows of width order + 1; FactorFailed
    // when the row after them is singular.
    ArCoefficients FactorModel;
    std::vector<double> Factor, FactorLags;
    int32_t Factored = 0;
    bool FactorFailed = false;

    // Room for stretches of up to samples in all, models of up to order and
    // gaps of up to gap samples.
    void Reserve(int32_t samples, int order, int32_t gap);
};

// Fits a model of the given order by Burg's method, the reflection
// coefficients taken over all the stretches together (a stretch shorter than
// a stage's order adds nothing to it). Stops early, keeping the order, when
// the error is spent (silence). Returns order + 1 coefficients.
ArCoefficients BurgFit(std::span<const std::span<const double>> stretches, int order);
ArCoefficients BurgFit(std::span<const double> x, int order);
// The same into a, with work's storage.
void BurgFit(std::span<const std::span<const double>> stretches, int order, ArCoefficients& a, ArWork& work);
void BurgFit(std::span<const double> x, int order, ArCoefficients& a, ArWork& work);

// The forward prediction error e[n] of x[n] for n = 0 .. size - 1; before
// sample order the sum uses the samples there are.
void PredictionError(std::span<const double> x, const ArCoefficients& a, std::span<double> e);

// The forward errors e[n] = x[n] + a[1] x[n-1] + ... + a[p] x[n-p] for n =
// from .. to - 1 (from >= p), and the backward errors b[n] = x[n] + a[1] x[n+1]
// + ... + a[p] x[n+p] (to + p <= x.size()); e and b are indexed as x. Several
// samples are filtered at once, each summed in the order written.
void ForwardErrors(std::span<const double> x, const ArCoefficients& a, int32_t from, int32_t to, double* e);
void BackwardErrors(std::span<const double> x, const ArCoefficients& a, int32_t from, int32_t to, double* b);

// The interpolation errors d[n] = a[0] e[n] + a[1] e[n+1] + ... + a[p] e[n+p]
// of the forward errors e of x (PredictionError): (a[0]^2 + ... + a[p]^2)
// times x[n] less its least-squares interpolation from the p samples on each
// side. Where the music follows the model, their spread is the errors' times
// the square root of a[0]^2 + ... + a[p]^2, while a one-sample click of height
// h raises d[n] by h times that sum. d[n] is 0 where e ends before n + p.
void InterpolationError(std::span<const double> e, const ArCoefficients& a, std::span<double> d);

// How much the squared prediction error of x under a model falls when a span
// of Length() samples in a row is rebuilt by AR interpolation (ArInterpolate):
// w' R^-1 w, w being the interpolation errors of the span's samples and R the
// matrix of the correlations of the model's coefficients (R[i][j] = the sum
// of a[k] a[k + |i - j|]). Where the music follows the model, it is the
// errors' variance times a chi-square of Length() degrees of freedom.
// Fitted with a number of shapes, the span may change only by a sum of that
// many smooth shapes (the cosines of 0, 1/2, 1, ... periods over the span):
// the fall is then (H'w)' (H'RH)^-1 (H'w), H the shapes' samples, a
// chi-square of Freedom() = shapes degrees of freedom in the model's music,
// while a smooth displacement of the span keeps nearly all of its fall.
class SpanReduction {
public:
    // For spans of length samples under the model a, free in every sample
    // (shapes 0) or by that many smooth shapes; false when singular.
    bool Fit(const ArCoefficients& a, int length, int shapes = 0);
    int Length() const { return length_; }
    int Freedom() const { return shapes_ > 0 ? shapes_ : length_; }
    // The fall for the span t .. t + Length() - 1, from the interpolation errors d.
    double At(std::span<const double> d, int32_t t);

private:
    // Where column j of the inverse factor starts in inverse_.
    size_t Column(size_t j) const { return j * Freedom() - j * (j - 1) / 2; }
    int length_ = 0, shapes_ = 0, shapeLength_ = 0; // shape_ holds the shapes of this length
    // The Cholesky factor of R (or H'RH), its inverse, the shapes by sample,
    // C^-1 H' by row (the fall by shapes is the sum of its rows' products
    // with the span's interpolation errors, squared), and work.
    std::vector<double> factor_, inverse_, shape_, solved_, projected_, lags_, work_;
};

// Replaces x[first .. last] by the values that minimise the sum of squared
// prediction errors over every error they enter, given the other samples of x
// (a banded symmetric system, solved by Cholesky's method). False, and x as it
// was, when the system is singular.
bool ArInterpolate(std::span<double> x, int32_t first, int32_t last, const ArCoefficients& a);
bool ArInterpolate(std::span<double> x, int32_t first, int32_t last, const ArCoefficients& a, ArWork& work);

// The least-squares AR restoration of the gap first .. last of x: a model of
// at most the given order is fitted by Burg to the samples on both sides and
// the gap interpolated. Fewer than 2 * order good samples lower the order; a
// gap without any good sample beside it is left alone (false).
bool ArRestore(std::span<double> x, int32_t first, int32_t last, int order);
bool ArRestore(std::span<double> x, int32_t first, int32_t last, int order, ArWork& work);

// The order the model repairs use.
constexpr int ArRepairOrder = 30;

} // namespace vornel
