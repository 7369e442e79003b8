#pragma once
// Header files read whole into items, for the tables whose units stand side by side (worksheets,
// C-type tables). A file whose records are not header items is read as empty; a damaged count
// reads only the records that are there, and never more than a header holds.

#include <string_view>
#include <vector>

#include "core/layout/HeaderItems.h"

namespace orvenda {

// The items of a vertical header; false (and no items) when the file is missing or its records
// are not row items. `whole`, when given, is false when the file is there but did not open or
// did not read to its count (a failing disk, a file cut short): no items then either, never a
// shorter header.
bool ReadRowItemFile(std::string_view name, std::string_view folder, std::vector<qv::HeaderRowItem>& items,
                     bool* whole = nullptr);
// The items of a horizontal header, in the same way.
bool ReadColumnItemFile(std::string_view name, std::string_view folder, std::vector<qv::HeaderColumnItem>& items,
                        bool* whole = nullptr);

}  // namespace orvenda
