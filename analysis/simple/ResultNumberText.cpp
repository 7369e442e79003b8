#include "analysis/simple/ResultNumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace qv {

namespace {

constexpr std::array<double, 23> kResultPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr char kResultDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839404142434445464748495051525354555657585960616263646566676869"
    "707172737475767778798081828384858687888990919293949596979899";

// When value is the double nearest to whole / 10^decimals for a whole number below 2^50, that
// decimal is what "%.*f" shows: one unit in the last place of such a value is under a quarter of
// 10^-decimals, so it lies far closer to that decimal than to any other (no tie to break), and
// the decimal reads back as the value itself. The whole number then; false otherwise.
bool ResultNearestDecimal(double value, int decimals, double& whole) {
    const double scale = kResultPowersOfTen[static_cast<std::size_t>(decimals)];
    whole = std::nearbyint(value * scale);
    return std::fabs(whole) < 0x1p50 && whole / scale == value;
}

std::string_view ResultGeneralFixedText(double value, int decimals, ResultNumberChars& chars) {
    const auto end = std::to_chars(chars.data(), chars.data() + chars.size(), value, std::chars_format::fixed, decimals).ptr;
    return {chars.data(), static_cast<std::size_t>(end - chars.data())};
}

// Plain decimal text ("-12.50", "7", ".5") of at most 15 digits and no exponent: the digits as
// a whole number and the count after the point, which one correctly rounded division turns
// into the double strtod gives. False for anything else.
bool ResultShortDecimal(std::string_view text, double& value) {
    const char* at = text.data();
    const char* const end = at + text.size();
    const bool negative = at != end && *at == '-';
    if (negative) ++at;
    // More than 19 digits wrap around; such a text is refused below all the same.
    std::uint64_t digits = 0;
    const char* const first = at;
    while (at != end && static_cast<unsigned>(*at - '0') < 10) digits = digits * 10 + static_cast<unsigned>(*at++ - '0');
    const long before = at - first;
    long after = 0;
    if (at != end && *at == '.') {
        const char* const point = ++at;
        while (at != end && static_cast<unsigned>(*at - '0') < 10) digits = digits * 10 + static_cast<unsigned>(*at++ - '0');
        after = at - point;
    }
    if (at != end || before + after == 0 || before + after > 15) return false;
    const double magnitude = static_cast<double>(digits) / kResultPowersOfTen[static_cast<std::size_t>(after)];
    value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

std::string_view ResultFixedText(double value, int decimals, ResultNumberChars& chars) {
    decimals = std::clamp(decimals, 0, 15);
    double whole = 0;
    if (!ResultNearestDecimal(value, decimals, whole)) return ResultGeneralFixedText(value, decimals, chars);
    // The whole number's digits from the right, the point before the last `decimals` of them.
    char* const end = chars.data() + chars.size();
    char* at = end;
    auto digits = static_cast<std::uint64_t>(std::fabs(whole));
    auto pair = [&] {
        at -= 2;
        std::memcpy(at, kResultDigitPairs + 2 * (digits % 100), 2);
        digits /= 100;
    };
    auto single = [&] {
        *--at = static_cast<char>('0' + digits % 10);
        digits /= 10;
    };
    int left = decimals;
    for (; left >= 2; left -= 2) pair();
    if (left == 1) single();
    if (decimals > 0) *--at = '.';
    while (digits >= 100) pair();
    if (digits >= 10) {
        pair();
    } else {
        single();
    }
    if (std::signbit(value)) *--at = '-';
    return {at, static_cast<std::size_t>(end - at)};
}

double ResultShownNumber(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 15);
    double whole = 0;
    if (ResultNearestDecimal(value, decimals, whole)) return value;
    ResultNumberChars chars;
    const std::string_view text = ResultGeneralFixedText(value, decimals, chars);
    double number = 0;
    if (!ResultShortDecimal(text, number)) number = std::strtod(std::string(text).c_str(), nullptr);
    return number;
}

double ResultNumberOf(std::string_view text) {
    double value = 0;
    if (!ResultShortDecimal(text, value)) {
        const std::string copy(text);
        char* stop = nullptr;
        value = std::strtod(copy.c_str(), &stop);
        if (stop == copy.c_str()) return 0.0;
    }
    return std::isfinite(value) ? value : 0.0;
}

std::int32_t ResultIntegerOf(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        const std::string copy(text);
        value = std::strtoll(copy.c_str(), nullptr, 10);
    }
    return static_cast<std::int32_t>(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace qv
