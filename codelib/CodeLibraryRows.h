#pragma once
// The row operations of the code editor on its work copy (an open code library): rows removed,
// copied to the clip file TEMP\DMBJ.@@@ and pasted from it. No window code.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv {

class r_open;

// Removes records first..last (from 1) of `file`, the later ones moving up; false when a read
// or write failed.
bool RemoveRecords(r_open& file, std::int32_t first, std::int32_t last);

struct ClipCopy {
    bool Written = false;
    std::int32_t RefusedRecord = 0;  // the record whose row cannot go to the clip file
    bool RefusedForSeparator = false;
};

// Writes records first..last of `file` (those that exist) anew into the clip file `winPath`,
// each as the texts of the columns at `positions` with `widths` joined by "|"; nothing is
// written when a row holds the separator or is longer than a clip record holds.
ClipCopy CopyRecordsToClip(r_open& file, std::int32_t first, std::int32_t last, std::span<const int> positions,
                           std::span<const int> widths, std::string_view winPath);

// Pastes the whole records of the clip file `winPath` as records at..at + k - 1 of `file`
// (holding `count` records): inserted before record `at` when it exists, else appended after
// the last. Returns k (0 when the file holds none or cannot be read; -1 when a write failed).
std::int32_t PasteClipRecords(r_open& file, std::int32_t at, std::int32_t count, std::span<const int> positions,
                              std::span<const int> widths, std::string_view winPath);

}  // namespace qv
