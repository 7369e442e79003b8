#pragma once
// The drop-down list of the current period's databases that the forms over one database (数据收集,
// 数据查询) let the person switch with.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;

namespace qv {

// A database name is kept to this many characters.
inline constexpr std::size_t kDatabaseNameLength = 19;

// The current period's databases in DATA (at most 300), by name; nullopt, said naming DATA, when
// the folder did not list.
std::optional<std::vector<std::string>> ListPeriodDatabases();

// `list` holds `names`, up to 15 shown at a time, with the one that `wanted` names (its first
// characters as kept, in any case) chosen, else the first. The list's signals are held meanwhile.
// Returns the chosen index.
int FillDatabaseList(QComboBox& list, const std::vector<std::string>& names, std::string_view wanted);

}  // namespace qv
