#pragma once
// The combination order of the running units: which units printed combinations (worksheets,
// detail tables) take and in which sequence. A unit's CombinationOrder is its place (1, 2, ...)
// or 0; when no unit has a positive order, every unit takes part in file order.

#include <span>
#include <string_view>
#include <vector>

#include "core/blocks/ItemRecords.h"

namespace qv {

// One place of the combination: the unit (record number from 1) that holds it, 0 for a place no
// unit holds.
struct CombinationPlace {
    int Order = 0;
    int Unit = 0;
};

// The places 1 .. the largest order (at most 1000), each with the unit of that order (of two
// units with one order the later holds it). Without positive orders: every unit, in file order.
std::vector<CombinationPlace> CombinationPlaces(std::span<const RunningUnitRecord> units);

// The held places only, in order, leaving out orders beyond the number of units.
std::vector<CombinationPlace> CombinedUnits(std::span<const RunningUnitRecord> units);

// Stores orders[i] as unit i + 1's CombinationOrder (0 for units past the end of `orders`) in
// `folder`\YXDW.QVH, names and codes untouched, the file rewritten whole. A file that cannot be
// read ("(%s)文件已损坏"), or written ("硬盘错误/硬盘没有空间"), keeps every order; false then.
// `heldFd`: the file as the run holds it since its first read, taken by the commit.
bool StoreCombinationOrders(std::string_view folder, std::span<const int> orders, int heldFd = -1);

}  // namespace qv
