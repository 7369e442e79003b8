/*
 * Reads numbers from cell texts in two steps: a scan by hand decides how far the number goes and
 * collects its characters, then std::from_chars converts the collected copy. LeadingCellNumber
 * allows other text after the number and reports where it stopped; CellWholeNumber calls it and
 * then accepts only blanks up to the end.
 */
#include "core/clipfiles/CellNumbers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace qv {

namespace {

bool IsCellDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> LeadingCellNumber(std::string_view text, std::size_t& end) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        // A plus is dropped because from_chars does not accept one in front.
        if (text[i] == '-') number += '-';
        ++i;
    }
    const std::size_t digitsFrom = i;
    while (i < text.size() && IsCellDigit(text[i])) number += text[i++];
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && IsCellDigit(text[i])) number += text[i++];
    }
    // At least one digit is required: "." alone is refused, while "5", "5." and ".5" pass.
    if (i - digitsFrom == 0 || (i - digitsFrom == 1 && number.back() == '.')) return std::nullopt;
    // An exponent counts only with at least one digit after its sign.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is gathered apart, so "2e+x" gives 2 with the end at 1, before the e.
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        if (j < text.size() && IsCellDigit(text[j])) {
            while (j < text.size() && IsCellDigit(text[j])) exponent += text[j++];
            number += exponent;
            i = j;
        }
    }
    // Set before the conversion, so "1e999" moves the end although the result is nullopt; a text
    // with no number leaves it unchanged.
    end = i;
    double value = 0;
    const auto [last, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> CellWholeNumber(std::string_view text) {
    std::size_t end = 0;
    const std::optional<double> value = LeadingCellNumber(text, end);
    while (end < text.size() && std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    return end == text.size() ? value : std::nullopt;
}

}  // namespace qv
