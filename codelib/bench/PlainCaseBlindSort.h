#pragma once
// The plain code a programmer would write for the code library benchmarks' baseline: records
// sorted by their main code without regard to letter case (ASCII letters; a stable sort, so
// units of equal codes keep their order), in memory, the file read and written whole. Large
// arrays are plain heap arrays, left unfilled as they are written before they are read.

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"

namespace qv::bench {

// Records of `length` bytes, back to back, and the order that sorts them by their first
// `codeBytes` (at most 16) bytes without regard to case: the codes in capitals with the record
// numbers in a compact array, sorted.
inline std::vector<std::uint32_t> CaseBlindOrder(const std::uint8_t* records, std::size_t length, std::size_t count,
                                                 std::size_t codeBytes) {
    struct Item {
        std::array<char, 16> code;
        std::uint32_t index;
    };
    const auto items = std::make_unique_for_overwrite<Item[]>(count);
    for (std::size_t k = 0; k < count; ++k) {
        Item& item = items[k];
        item.code.fill(0);
        const std::uint8_t* code = records + k * length;
        for (std::size_t i = 0; i < codeBytes && i < item.code.size(); ++i) {
            item.code[i] = static_cast<char>(code[i] >= 'a' && code[i] <= 'z' ? code[i] - 'a' + 'A' : code[i]);
        }
        item.index = static_cast<std::uint32_t>(k);
    }
    std::sort(items.get(), items.get() + count, [](const Item& a, const Item& b) {
        const int code = std::memcmp(a.code.data(), b.code.data(), a.code.size());
        return code != 0 ? code < 0 : a.index < b.index;
    });
    std::vector<std::uint32_t> order(count);
    for (std::size_t k = 0; k < count; ++k) order[k] = items[k].index;
    return order;
}

// Writes `count` records of `file`'s layout from `records` in `order` to a work file beside
// `name` in `folder`, synced and renamed over it.
inline bool WriteInOrder(const r_open& file, std::string_view name, std::string_view folder,
                         const std::uint8_t* records, const std::vector<std::uint32_t>& order) {
    const std::size_t length = file.RecordLength();
    const auto sorted = std::make_unique_for_overwrite<std::uint8_t[]>(order.size() * length);
    for (std::size_t k = 0; k < order.size(); ++k) {
        std::memcpy(sorted.get() + k * length, records + order[k] * length, length);
    }
    files::ReplaceFile replace(files::JoinWindowsPath(folder, name));
    {
        r_open copy(file, replace.WorkPath(), kAccessUpdate, "");
        const auto n = static_cast<std::int32_t>(order.size());
        if (copy.WriteRecords(1, sorted.get(), n) != n || copy.Close() != 0) return false;
    }
    return replace.Commit();
}

// Sorts the record file `name` of `folder` by its first `codeBytes` bytes without regard to case
// and tells in `duplicates` whether two units have the same code; false when a read or write
// failed.
inline bool PlainCaseBlindSort(std::string_view name, std::string_view folder, std::size_t codeBytes,
                               bool& duplicates) {
    {
        r_open file(name, folder, kAccessRead);
        const auto count = static_cast<std::size_t>(file.RecordCount());
        const std::size_t length = file.RecordLength();
        const auto records = std::make_unique_for_overwrite<std::uint8_t[]>(count * length);
        if (file.ReadRecords(1, records.get(), static_cast<std::int32_t>(count)) != static_cast<std::int32_t>(count)) {
            return false;
        }
        const std::vector<std::uint32_t> order = CaseBlindOrder(records.get(), length, count, codeBytes);
        duplicates = false;
        for (std::size_t k = 1; k < count && !duplicates; ++k) {
            duplicates = ::strncasecmp(reinterpret_cast<const char*>(records.get() + order[k - 1] * length),
                                       reinterpret_cast<const char*>(records.get() + order[k] * length), codeBytes) == 0;
        }
        if (!WriteInOrder(file, name, folder, records.get(), order)) return false;
    }
    return true;
}

// The record files `a` and `b` of `folder` hold the same records byte for byte: how the
// benchmarks check the engine's output against the plain code's before timing either.
inline bool SameRecordFiles(std::string_view a, std::string_view b, std::string_view folder) {
    r_open x(a, folder, kAccessRead);
    r_open y(b, folder, kAccessRead);
    if (!x.IsOpen() || !y.IsOpen() || x.RecordLength() != y.RecordLength() || x.RecordCount() != y.RecordCount()) {
        return false;
    }
    const auto n = static_cast<std::size_t>(x.RecordCount());
    std::vector<std::uint8_t> r(n * x.RecordLength()), s(n * y.RecordLength());
    return x.ReadRecords(1, r.data(), x.RecordCount()) == x.RecordCount() &&
           y.ReadRecords(1, s.data(), y.RecordCount()) == y.RecordCount() && r == s;
}

}  // namespace qv::bench
