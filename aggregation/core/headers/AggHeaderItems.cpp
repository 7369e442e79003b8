/*
 * Reads a table's column or row header items with the shared reader, then turns the reader's whole
 * flag and the emptiness of the list into a single result.
 */
#include "aggregation/core/headers/AggHeaderItems.h"

namespace qv::sumbrant {

namespace {

// Wholeness is judged first: a damaged file that yields no items is Unread, not Missing.
HeaderRead Judged(bool whole, bool empty) {
    return !whole ? HeaderRead::Unread : empty ? HeaderRead::Missing : HeaderRead::Read;
}

}  // namespace

HeaderRead ReadAggHeaderItems(std::string_view name, std::string_view folder, std::vector<HeaderColumnItem>& items) {
    bool whole = true;
    items = ReadHeaderColumnItems(name, folder, &whole);
    return Judged(whole, items.empty());
}

HeaderRead ReadAggHeaderItems(std::string_view name, std::string_view folder, std::vector<HeaderRowItem>& items) {
    bool whole = true;
    items = ReadHeaderRowItems(name, folder, &whole);
    return Judged(whole, items.empty());
}

}  // namespace qv::sumbrant
