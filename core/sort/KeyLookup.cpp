/*
 * Looks a text key up by halving a sorted file, reading only the key bytes of each record it
 * probes. CompareText steers the search and must order texts as the sort did, or the search turns
 * the wrong way; BeginsWith is asked only when no equal key was found. The overload taking two
 * places just wraps them in a SortKey for the other.
 */
#include "core/sort/KeyLookup.h"

#include <vector>

#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

std::uint8_t Fold(std::uint8_t c, bool ignoreCase) { return ignoreCase ? text::UpperAscii(c) : c; }

// The key against the key bytes, both as texts ending at a zero byte or at their length, the
// order the sort gives text keys.
int CompareText(std::string_view key, const std::vector<std::uint8_t>& bytes, bool ignoreCase) {
    // Past its end each side yields 0, so the loop needs no bound. Key "AB" equals the bytes "AB"
    // followed by a zero, and comes before "ABC" because 0 is less than "C".
    for (std::size_t i = 0;; ++i) {
        const auto a = Fold(i < key.size() ? static_cast<std::uint8_t>(key[i]) : 0, ignoreCase);
        const auto b = Fold(i < bytes.size() ? bytes[i] : 0, ignoreCase);
        if (a != b) {
            return a < b ? -1 : 1;
        }
        if (a == 0) {
            return 0;
        }
    }
}

bool BeginsWith(const std::vector<std::uint8_t>& bytes, std::string_view key, bool ignoreCase) {
    if (key.size() > bytes.size()) {
        return false;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (Fold(bytes[i], ignoreCase) != Fold(static_cast<std::uint8_t>(key[i]), ignoreCase)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::int32_t FindRecordByKey(r_open& file, std::string_view key, int first, int last) {
    SortKey sortKey;
    // A place below 1 becomes 0, which the range check refuses; cast directly, -1 would become
    // 4294967295.
    sortKey.First = first < 1 ? 0U : static_cast<std::uint32_t>(first);
    sortKey.Last = last < 1 ? 0U : static_cast<std::uint32_t>(last);
    sortKey.Type = kFieldText;
    return FindRecordByKey(file, key, sortKey);
}

std::int32_t FindRecordByKey(r_open& file, std::string_view key, const SortKey& sortKey) {
    const std::int64_t first = sortKey.First;
    const std::int64_t last = sortKey.Last;
    const bool ignoreCase = sortKey.IgnoreCase;
    if (key.empty()) {
        return 1;
    }
    if (first < 1 || last < first || last > file.RecordLength()) {
        return 0;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(last - first + 1));
    const auto read = [&](std::int32_t n) {
        return file.ReadPart(static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last), bytes.data(), n) > 0;
    };
    std::int32_t low = 1;
    std::int32_t high = file.RecordCount();
    std::int32_t looked = 0;
    while (low <= high) {
        looked = low + (high - low) / 2;
        if (!read(looked)) {
            return 0;
        }
        const int order = CompareText(key, bytes, ignoreCase);
        // Among equal keys the first one hit is returned, not the first in the file: for B in A,
        // B, B, B, C that is record 3.
        if (order == 0) {
            return looked;
        }
        if (order < 0) {
            high = looked - 1;
        } else {
            low = looked + 1;
        }
    }
    // No equal key: the records on either side of where it would stand may begin with it.
    for (std::int32_t n = looked; n >= 1 && n <= looked + 1 && n <= file.RecordCount(); ++n) {
        // For "AB" in AA, ABC, B the search probes 2, then 1, and ends with looked at 1; record 1
        // does not match, record 2 does. In an empty file looked stays 0 and nothing is read.
        if (!read(n)) {
            return 0;
        }
        if (BeginsWith(bytes, key, ignoreCase)) {
            return n;
        }
    }
    return 0;
}

}  // namespace qv
