/*
 * Turns the digits in formula texts into ints without overflow, through one pair of helpers:
 * ReadSigned takes the sign and ReadDigits the digits. The public readers differ in what they
 * tolerate around a number: LeadingInt and ScanCommaInts skip blanks before it and stop at what
 * follows, while ParseIntegerText and ReadIndexPair accept neither.
 */
#include "core/formula/FormulaNumbers.h"

namespace qv::formula {

namespace {

// Reads the digits from `pos`; returns where they end. `value` saturates.
std::size_t ReadDigits(std::string_view text, std::size_t pos, long long& value) {
    value = 0;
    while (pos < text.size() && IsAsciiDigit(text[pos])) {
        // value is below 1000000000 when multiplied, so it reaches at most 9999999999, which fits
        // a long long. Further digits no longer count but are still consumed, so the returned
        // position lies behind the whole number.
        if (value < kSaturatedValue) {
            value = value * 10 + (text[pos] - '0');
        }
        ++pos;
    }
    if (value > kSaturatedValue) {
        value = kSaturatedValue;
    }
    return pos;
}

// Reads an optional sign and digits from `pos`; false when no digit follows.
bool ReadSigned(std::string_view text, std::size_t& pos, int& value) {
    bool negative = false;
    std::size_t p = pos;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
        negative = text[p] == '-';
        ++p;
    }
    long long digits = 0;
    const std::size_t end = ReadDigits(text, p, digits);
    // pos and value stay untouched on this path, so callers keep the defaults they set.
    if (end == p) {
        return false;
    }
    pos = end;
    value = static_cast<int>(negative ? -digits : digits);
    return true;
}

}  // namespace

int LeadingInt(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
        ++pos;
    }
    int value = 0;
    return ReadSigned(text, pos, value) ? value : 0;
}

bool ParseIntegerText(std::string_view text, int& value) {
    std::size_t pos = 0;
    return ReadSigned(text, pos, value) && pos == text.size();
}

void ScanCommaInts(std::string_view text, int* values, int count) {
    for (int i = 0; i < count; ++i) {
        values[i] = 0;
    }
    std::size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            // Blanks are skipped after a comma but not before one: "1, 2" reads as 1 and 2, "1 ,2"
            // as 1 and 0.
            if (pos >= text.size() || text[pos] != ',') {
                return;
            }
            ++pos;
        }
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
            ++pos;
        }
        if (!ReadSigned(text, pos, values[i])) {
            values[i] = 0;
            return;
        }
    }
}

bool ReadIndexPair(std::string_view inner, int& row, int& column) {
    const std::size_t comma = inner.find(',');
    column = 1;
    // "5" gives row 5, column 1; "5," and "1,2,3" are refused because the text behind the first
    // comma is not one integer.
    return ParseIntegerText(inner.substr(0, comma), row) &&
           (comma == std::string_view::npos || ParseIntegerText(inner.substr(comma + 1), column));
}

}  // namespace qv::formula
