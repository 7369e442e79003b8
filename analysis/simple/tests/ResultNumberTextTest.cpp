// The editor's numbers as text and back give what printf's "%.*f", strtod and strtoll give, byte
// for byte and bit for bit, on both roads: values that sit on a short decimal (the short road)
// and every other kind (ties, values a few units off a decimal, huge, tiny, negative zero,
// typed text with blanks, signs, exponents or letters).

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analysis/simple/ResultNumberText.h"
#include "testing/SampleSize.h"

namespace qv {
namespace {

std::string PrintfFixed(double value, int decimals) {
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

double StrtodOf(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() || !std::isfinite(value) ? 0.0 : value;
}

std::int32_t StrtollOf(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

// Both roads against printf and strtod for one value at one count of decimals.
void ExpectShownLikePrintf(double value, int decimals) {
    ResultNumberChars chars;
    const std::string expected = PrintfFixed(value, decimals);
    ASSERT_EQ(std::string(ResultFixedText(value, decimals, chars)), expected) << "%.*f of " << value << " with " << decimals;
    const double read = std::strtod(expected.c_str(), nullptr);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(ResultShownNumber(value, decimals)), std::bit_cast<std::uint64_t>(read))
        << expected;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(ResultNumberOf(expected)), std::bit_cast<std::uint64_t>(read)) << expected;
}

TEST(ResultNumberTextTest, ChosenValuesShowAndReadBackAsPrintfAndStrtodDo) {
    const std::vector<double> values = {
        0.0, -0.0, 0.25, -0.25, 1.0, 2.5, 3.5, -2.5, 0.125, 0.375, 1.005, 2.675, 1.115, 0.045, 16240.25,
        123456789.125, 0.1, 0.2, 0.3, 1.0 / 3, 2.0 / 3, -1.0 / 7, 99.995, 99.994999999999, 0.5e-15, 1.5e-15,
        -0.001, -0.004, -0.005, 1e15, 1e15 + 0.5, 0x1p50 / 100, 0x1p50 / 100 + 0.25, 0x1p52, 0x1p53, 0x1p53 + 2,
        9007199254740993.0, 1e22, 1e23, 1e300, -1e300, DBL_MAX, -DBL_MAX, DBL_MIN, DBL_TRUE_MIN, 4503599627370495.5,
        1125899906842623.0 / 1e1, 1125899906842624.0 / 1e1, 562949953421311.0 / 1e2, 12345678901234.5,
    };
    for (const double value : values) {
        for (int decimals = 0; decimals <= 15; ++decimals) ExpectShownLikePrintf(value, decimals);
    }
}

// Values of every kind: on a short decimal, a few units off one, exactly half way between two
// decimals ((2j + 1) / 2^(decimals + 1)), any bit pattern, and around the edge of the short road.
TEST(ResultNumberTextTest, RandomValuesShowAndReadBackAsPrintfAndStrtodDo) {
    std::mt19937_64 random(45);
    const int samples = test::SampleSize({.deep = 5000000, .everyday = 200000, .sanitized = 40000});
    const double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    for (int sample = 0; sample < samples; ++sample) {
        const int decimals = static_cast<int>(random() % 16);
        const int digits = 1 + static_cast<int>(random() % 17);
        const auto whole = static_cast<double>(random() % static_cast<std::uint64_t>(std::pow(10.0, digits)));
        const double sign = random() % 2 == 0 ? 1.0 : -1.0;
        double value = 0;
        switch (sample % 5) {
        case 0: value = sign * whole / powers[decimals]; break;
        case 1: {
            value = sign * whole / powers[decimals];
            const int steps = 1 + static_cast<int>(random() % 3);
            for (int k = 0; k < steps; ++k) value = std::nextafter(value, random() % 2 == 0 ? INFINITY : -INFINITY);
            break;
        }
        case 2: value = sign * std::ldexp(static_cast<double>(2 * (random() % (1ULL << 40)) + 1), -(decimals + 1)); break;
        case 3: {
            value = std::bit_cast<double>(random());
            if (!std::isfinite(value)) value = 0;
            break;
        }
        default: value = sign * std::ldexp(static_cast<double>(random() % 4096), 38 + static_cast<int>(random() % 16)) / powers[decimals]; break;
        }
        ExpectShownLikePrintf(value, decimals);
        if (HasFatalFailure()) return;
    }
}

TEST(ResultNumberTextTest, TypedTextReadsAsStrtodAndStrtollReadIt) {
    const std::vector<std::string> texts = {
        "", " ", "-", "+", ".", "-.", "5", "-5", "+5", " 5", "5 ", "5.", ".5", "-.5", "-0", "-0.00", "0.000",
        "007", "12.50", "1e3", "1E-2", "2.5e", "0x1p3", "0x10", "1,5", "12abc", "abc", "inf", "-inf", "nan",
        "infinity", "123456789012345", "1234567890123456", "12345678901234.5", "0.000000000000001",
        "0.0000000000000001", "000000000000000012.5", "99999999999999999999", "-99999999999999999999", "1e400",
        "-1e400", "1e-400", "2147483647", "2147483648", "-2147483648", "-2147483649", "9223372036854775808", "--5",
        "5-", "1.2.3", "\t7", "16240.25",
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(ResultNumberOf(text)), std::bit_cast<std::uint64_t>(StrtodOf(text)))
            << "\"" << text << "\"";
        EXPECT_EQ(ResultIntegerOf(text), StrtollOf(text)) << "\"" << text << "\"";
    }
    // Random plain decimals of up to 20 digits, with and without a point and a sign.
    std::mt19937 random(32);
    const int samples = test::SampleSize({.deep = 2000000, .everyday = 100000, .sanitized = 20000});
    for (int sample = 0; sample < samples; ++sample) {
        std::string text = random() % 3 == 0 ? "-" : "";
        const int digits = static_cast<int>(random() % 21);
        const int point = static_cast<int>(random() % (digits + 2)) - 1;  // -1: no point
        for (int k = 0; k < digits; ++k) {
            if (k == point) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        if (point == digits) text += '.';
        ASSERT_EQ(std::bit_cast<std::uint64_t>(ResultNumberOf(text)), std::bit_cast<std::uint64_t>(StrtodOf(text)))
            << "\"" << text << "\"";
        ASSERT_EQ(ResultIntegerOf(text), StrtollOf(text)) << "\"" << text << "\"";
    }
}

}  // namespace
}  // namespace qv
