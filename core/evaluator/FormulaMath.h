#pragma once
// The arithmetic that the formula evaluator and the row and column operations share.

#include <cmath>

namespace qv {

// Divisors below these (in absolute value) give 0 instead of a quotient.
inline constexpr double kFormulaSmallestDivisor = 0.00005;
inline constexpr double kRowColSmallestDivisor = 0.0005;

// A root is taken only of an order above this and of a value above kRootSmallestValue.
inline constexpr double kRootSmallestOrder = 0.006;
inline constexpr double kRootSmallestValue = 0.005;

inline double DivideOrZero(double left, double right, double smallestDivisor) {
    return std::fabs(right) < smallestDivisor ? 0.0 : left / right;
}

// "^": left to the power right.
inline double RaiseToPower(double left, double right) { return std::pow(left, right); }

// "!": the right-th root of left; left unchanged for an order near 0 or a value not above 0.
inline double TakeRoot(double left, double right) {
    return std::fabs(right) > kRootSmallestOrder && left > kRootSmallestValue ? std::pow(left, 1.0 / right) : left;
}

}  // namespace qv
