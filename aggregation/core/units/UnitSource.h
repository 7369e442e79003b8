#pragma once
// Where the running-unit editor's 读文件 takes units from: the unit list of an aggregation task
// (its PARA\YXDW.QVH) or a block file. A unit list or a block of running units (kind 11) gives
// names and codes; any other block gives, as names, the text at its text position cut to 40
// bytes, and no codes.

#include <optional>
#include <string>
#include <vector>

#include "core/blocks/ItemRecords.h"

namespace qv {

struct UnitSourceFile {
    std::string Name;    // a browsed block: the whole path, with an empty folder
    std::string Folder;
    bool Block = false;  // false: a task's unit list
};

// The units of the source. nullopt, silently, when it is missing or empty; nullopt naming it
// when it is there but did not read or its header is refused ("文件的结构不对"); nullopt
// with "(%s)文件的结构不对" when it is damaged, and with the limit's message when it holds more
// than 1000 records.
std::optional<std::vector<RunningUnitRecord>> ReadUnitSource(const UnitSourceFile& source);

}  // namespace qv
