/*
 * Expands the & macros of a title in one pass from left to right, copying other bytes unchanged.
 * Expanded text is not scanned again, so an & inside the year text stays as it is. Year and period
 * numerals share one table of ten strings.
 */
#include "core/layout/TitleMacros.h"

#include <array>

#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr int kYearDigits = 4;
constexpr int kHighestPeriodNumeral = 12;

// "０", "一" .. "九" in GB2312.
const std::array<std::string, 10>& Numerals() {
    static const std::array<std::string, 10> numerals = {
        Gb("０"), Gb("一"), Gb("二"), Gb("三"), Gb("四"), Gb("五"), Gb("六"), Gb("七"), Gb("八"), Gb("九"),
    };
    return numerals;
}

std::string YearNumerals(std::string_view year) {
    std::string text;
    // Looks at no more than the first four bytes and skips those that are not digits; "2004" gives
    // "二００四".
    for (char c : year.substr(0, kYearDigits)) {
        if (c >= '0' && c <= '9') {
            text += Numerals()[static_cast<std::size_t>(c - '0')];
        }
    }
    return text;
}

// "一" .. "十", "十一", "十二".
std::string PeriodNumeral(int period) {
    if (period < 1 || period > kHighestPeriodNumeral) {
        return {};
    }
    static const std::string ten = Gb("十");
    if (period < 10) {
        return Numerals()[static_cast<std::size_t>(period)];
    }
    // Period 12 gives "十" followed by entry 2, so "十二".
    return period == 10 ? ten : ten + Numerals()[static_cast<std::size_t>(period - 10)];
}

}  // namespace

int ExpandTitleMacros(std::string_view templ, std::string& out, std::string_view yearText, int period) {
    // Cleared before templ is read, so neither templ nor yearText may be a view into out.
    out.clear();
    for (std::size_t i = 0; i < templ.size(); ++i) {
        // Comparing single bytes is enough: both bytes of a GB2312 double-byte character have the
        // high bit set, so neither can equal '&'.
        if (templ[i] != '&') {
            out += templ[i];
            continue;
        }
        if (++i == templ.size()) {
            break;
        }
        switch (templ[i]) {
        case '1':
            out += yearText;
            break;
        case '2':
            out += YearNumerals(yearText);
            break;
        case '3':
            if (period != 0) {
                out += FormatText("%02d", period);
            }
            break;
        case '4':
            out += PeriodNumeral(period);
            break;
        default:
            // The unknown character goes with the '&', the whole of a double-byte one.
            i += text::CharLength(templ, i) - 1;
            break;
        }
    }
    return static_cast<int>(out.size());
}

}  // namespace qv
