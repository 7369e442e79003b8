/*
 * Pairs each text with its key, sorts the pairs and moves the texts back into the same slots.
 */
#include "core/sort/StringSort.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/text/Gb2312.h"

namespace qv {

int SortStringArray(std::span<std::string> texts, int keyPosition, int count) {
    // A negative count sorts nothing; 10 with three texts sorts three.
    const auto n = static_cast<std::size_t>(std::clamp<long long>(count, 0, static_cast<long long>(texts.size())));
    const auto from = static_cast<std::size_t>(std::max(keyPosition, 1) - 1);
    // Each text's sort key once, upper-cased, with its text.
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view t = texts[i];
        // Past the text's end substr would throw, so a shorter text is keyed as empty.
        std::string key = text::UpperCase(from < t.size() ? t.substr(from) : std::string_view());
        keyed.emplace_back(std::move(key), std::move(texts[i]));
    }
    // Comparing the texts too would reorder equal keys.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < n; ++i) {
        texts[i] = std::move(keyed[i].second);
    }
    return static_cast<int>(n);
}

}  // namespace qv
