#pragma once
// A unit database of the current task whose units carry the main codes a test gives (in the
// order given), for tests of ordering and matching by code.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::test {

// As WriteUnitDatabase; with `codes`, unit i's main code is codes[i - 1] and there are as many
// units as codes.
std::string WriteUnitDatabaseWithCodes(std::string_view name, int units,
                                       const std::function<double(int unit, int valueField)>& value,
                                       const std::vector<std::string>& codes);

}  // namespace qv::test
