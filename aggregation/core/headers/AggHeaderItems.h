#pragma once
// A table's header items as the aggregation program's editors, prints and runs read them: a
// header file that is there but whose records are of another length than a header's (a record
// length of 65535, say) is damaged, and is said as one that did not read, naming it; only a
// sound file that holds no items, or none at all, is a missing header ("没有横表头").

#include <string_view>
#include <vector>

#include "core/layout/HeaderItems.h"

namespace qv::sumbrant {

// Read (items), Missing (no such file, or one that holds no items) or Unread (there, but not read
// whole or of another record length: the caller names the file).
[[nodiscard]] HeaderRead ReadAggHeaderItems(std::string_view name, std::string_view folder,
                                            std::vector<HeaderColumnItem>& items);
[[nodiscard]] HeaderRead ReadAggHeaderItems(std::string_view name, std::string_view folder,
                                            std::vector<HeaderRowItem>& items);

}  // namespace qv::sumbrant
