#pragma once
// The arithmetic that the formula evaluator and the row and column operations share.

#include <cmath>
#include <cstdint>
#include <limits>

namespace qv {

// Divisors below these (in absolute value) give 0 instead of a quotient.
inline constexpr double kFormulaSmallestDivisor = 0.00005;
inline constexpr double kRowColSmallestDivisor = 0.0005;

// A root is taken only of an order above this and of a value above kRootSmallestValue.
inline constexpr double kRootSmallestOrder = 0.006;
inline constexpr double kRootSmallestValue = 0.005;

// Numbers whose difference is below this are equal ("="), above it unequal ("<>").
inline constexpr double kFormulaEqualWithin = 0.005;
// INT rounds by adding this and taking the floor.
inline constexpr double kFormulaIntHalf = 0.50001;
// The truth values of comparisons and logic.
inline constexpr double kFormulaTrue = -1.0;

inline double FormulaTruth(bool value) { return value ? kFormulaTrue : 0.0; }

inline double DivideOrZero(double left, double right, double smallestDivisor) {
    return std::fabs(right) < smallestDivisor ? 0.0 : left / right;
}

// "^": left to the power right.
inline double RaiseToPower(double left, double right) { return std::pow(left, right); }

// "!": the right-th root of left; left unchanged for an order near 0 or a value not above 0.
inline double TakeRoot(double left, double right) {
    return std::fabs(right) > kRootSmallestOrder && left > kRootSmallestValue ? std::pow(left, 1.0 / right) : left;
}

// The logical result of a formula: the value truncated toward zero, held to the 32-bit range.
inline std::int32_t TruncateToInteger(double value) {
    if (!(value > static_cast<double>(std::numeric_limits<std::int32_t>::min()))) {
        return std::isnan(value) ? 0 : std::numeric_limits<std::int32_t>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace qv
