/*
 * Turns the content text of a print format into a typed reference, and a code-field reference plus
 * a value into the text to show. ParseContentReference picks the form by its opening characters,
 * and the small readers above it move one shared position forward; a form counts only when that
 * position ends exactly at the end of the text. CodeFieldContent then slices by bytes but moves
 * each cut to a character boundary.
 */
#include "codelib/ContentReference.h"

#include <algorithm>
#include <optional>

#include "core/context/TaskContext.h"
#include "core/layout/CodeLibrary.h"
#include "core/layout/CodeStructure.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Reads an unsigned decimal number at `at`, moving past it; none for no digits or a number
// above kMaxReferenceNumber.
std::optional<int> ReadNumber(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    long long value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at] - '0');
        // Checked after each digit, so a long run stops before it can overflow: 99999 passes,
        // 100000 ends at its sixth digit.
        if (value > kMaxReferenceNumber) {
            return std::nullopt;
        }
        ++at;
    }
    if (at == start) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// Steps past `c` only when it comes next and otherwise leaves `at` alone, so it also serves for an
// optional comma.
bool Take(std::string_view text, std::size_t& at, char c) {
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}

// "Z<n>" then `extra` numbers each after a comma, then ")" when `closed`, then the end.
bool ReadCodeField(std::string_view text, std::size_t at, int extra, bool closed, int* numbers) {
    if (!Take(text, at, 'Z')) {
        return false;
    }
    for (int i = 0; i <= extra; ++i) {
        if (i > 0 && !Take(text, at, ',')) {
            return false;
        }
        const std::optional<int> number = ReadNumber(text, at);
        if (!number) {
            return false;
        }
        // Fills extra + 1 places, the field number first, so `numbers` must have room for that
        // many.
        numbers[i] = *number;
    }
    return (!closed || Take(text, at, ')')) && at == text.size();
}

ContentReference Invalid() { return {ContentKind::Invalid}; }

// The character boundary at or after `at`.
std::size_t BoundaryFrom(std::string_view text, std::size_t at) {
    // Walks from the start because a byte in the middle of GB2312 text does not show whether it
    // begins or ends a character. With a double-byte character at 0 and 1, `at` 1 gives 2.
    std::size_t pos = 0;
    while (pos < at) {
        pos += text::CharLength(text, pos);
    }
    return std::min(pos, text.size());
}

}  // namespace

ContentReference ParseContentReference(std::string_view text) {
    // Tested before the other forms, so a text such as Z1RQ is a date and not an invalid field.
    if (text.find("RQ") != std::string_view::npos) {
        return {ContentKind::Date};
    }
    int numbers[3] = {0, 0, 0};
    const auto function = [&](std::string_view head, ContentKind kind, int extra) {
        // Field numbers start at 1, so Z0 is invalid, while a count of 0 passes and shows an empty
        // slice.
        if (!ReadCodeField(text, head.size(), extra, true, numbers) || numbers[0] < 1) {
            return Invalid();
        }
        ContentReference reference{kind, numbers[0]};
        if (kind == ContentKind::Middle) {
            reference.Start = numbers[1];
            reference.Count = numbers[2];
        } else {
            reference.Count = numbers[1];
        }
        return reference;
    };
    if (text.starts_with("L$(")) {
        return function("L$(", ContentKind::Left, 1);
    }
    if (text.starts_with("R$(")) {
        return function("R$(", ContentKind::Right, 1);
    }
    if (text.starts_with("M$(")) {
        return function("M$(", ContentKind::Middle, 2);
    }
    if (text.starts_with("$Z") || text.starts_with("Z")) {
        const bool meaning = text.front() == '$';
        if (!ReadCodeField(text, meaning ? 1 : 0, 0, false, numbers) || numbers[0] < 1) {
            return Invalid();
        }
        return {meaning ? ContentKind::Meaning : ContentKind::Value, numbers[0]};
    }
    if (text.size() >= 2 && text[0] >= 'A' && text[0] <= 'X' && text[1] == '(') {
        std::size_t at = 2;
        const std::optional<int> row = ReadNumber(text, at);
        // The default stands only when no comma follows: B(5) is table 2, row 5, column 1, but
        // B(5,) replaces it with no number and becomes invalid.
        std::optional<int> column = 1;
        if (row && Take(text, at, ',')) {
            column = ReadNumber(text, at);
        }
        if (!row || !column || !Take(text, at, ')') || at != text.size()) {
            return Invalid();
        }
        ContentReference reference{ContentKind::Cell};
        reference.Table = text[0] - 'A' + 1;
        reference.Row = *row;
        reference.Column = *column;
        return reference;
    }
    return {ContentKind::Text};
}

std::string CodeFieldContent(const ContentReference& reference, std::string_view value, int* meaningFault) {
    if (meaningFault != nullptr) *meaningFault = 0;
    const auto count = static_cast<std::size_t>(std::max(reference.Count, 0));
    switch (reference.Kind) {
    case ContentKind::Value:
        return std::string(value);
    case ContentKind::Meaning: {
        std::string meaning;
        // Not found: no meaning shown. A list that is there and did not read is told to the caller.
        const int looked = LookupCodeMeaning(value, reference.Field, meaning);
        if (meaningFault != nullptr && looked < 0) *meaningFault = looked;
        return meaning;
    }
    case ContentKind::Left:
        return text::CutAt(value, count);
    case ContentKind::Right:
        // The min keeps the subtraction from wrapping when more is asked than there is. If the
        // start falls inside a double-byte character it moves forward, so the result can be a byte
        // shorter than `count`.
        return std::string(value.substr(BoundaryFrom(value, value.size() - std::min(count, value.size()))));
    case ContentKind::Middle: {
        if (reference.Start < 1 || static_cast<std::size_t>(reference.Start) > value.size()) {
            return {};
        }
        // Start counts bytes from 1, so 3 means offset 2; the check above keeps the subtraction
        // from going below zero.
        const std::size_t from = BoundaryFrom(value, static_cast<std::size_t>(reference.Start - 1));
        return text::CutAt(value.substr(from), count);
    }
    default:
        return {};
    }
}

}  // namespace qv
