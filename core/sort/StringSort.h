#pragma once
// Sorting a list of texts in memory.

#include <span>
#include <string>

namespace qv {

// Sorts the first `count` texts in place by their text from byte `keyPosition` (from 1) on,
// ignoring the case of ASCII letters (a double-byte character is never changed); texts that
// compare equal keep their order. Returns the number of texts sorted.
int SortStringArray(std::span<std::string> texts, int keyPosition, int count);

}  // namespace qv
