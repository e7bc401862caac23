#pragma once
// Rounding computed sample values to the nearest integer with halves going to
// the even one, inline, so that loops over samples stay free of library calls.
// Adding and taking away 1.5 times 2^(precision - 1) leaves the value rounded
// to a whole number by the default rounding mode, which takes halves to even.
#include <limits>

namespace vornel {

namespace detail {
template <class T> constexpr T RoundingShift() {
    T shift = 1.5;
    for (int i = 1; i < std::numeric_limits<T>::digits; ++i) shift *= 2;
    return shift;
}
} // namespace detail

// For |v| below 2^(precision - 2): 2^51 for double.
template <class T> inline T RoundHalfEven(T v) {
    constexpr T shift = detail::RoundingShift<T>();
    return (v + shift) - shift;
}

} // namespace vornel
