/*
 * Loads a header file into a vector of items: one template opens the file, checks it and decodes
 * it record by record, and the two public functions only choose the item type and the record
 * length it must have.
 */
#include "printing/unitcolumns/HeaderItemFiles.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "core/headerlayout/HeaderMarks.h"
#include "core/store/r_open.h"

namespace orvenda {
namespace {

template <typename Item>
bool ReadItems(std::string_view name, std::string_view folder, int length, std::vector<Item>& items, bool* whole) {
    items.clear();
    qv::r_open file;
    const int opened = file.Open(name, folder, qv::kAccessRead);
    // A header counting records it does not hold is damaged, not another kind of file.
    if (whole != nullptr) *whole = opened == -ENOENT || (opened > 0 && file.HoldsItsRecords());
    // Only the record length tells the kind of file: a readable file with another length returns
    // false while `whole` stays true, which sets it apart from a damaged one.
    if (opened <= 0 || !file.HoldsItsRecords() || file.RecordLength() != length) return false;
    const std::int32_t records = std::min<std::int32_t>(file.RecordCount(), qv::kMaxHeaderItems);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    for (std::int32_t n = 1; n <= records; ++n) {
        if (file.ReadRecord(n, bytes.data()) != length) {
            // Items decoded before the failing record go too: a failure at record 3 must not leave
            // two items behind.
            items.clear();
            if (whole != nullptr) *whole = false;
            return false;
        }
        items.push_back(Item::Decode(bytes.data()));
    }
    return true;
}

}  // namespace

bool ReadRowItemFile(std::string_view name, std::string_view folder, std::vector<qv::HeaderRowItem>& items,
                     bool* whole) {
    return ReadItems(name, folder, qv::kHeaderRowItemLength, items, whole);
}

bool ReadColumnItemFile(std::string_view name, std::string_view folder, std::vector<qv::HeaderColumnItem>& items,
                        bool* whole) {
    return ReadItems(name, folder, qv::kHeaderColumnItemLength, items, whole);
}

}  // namespace orvenda
