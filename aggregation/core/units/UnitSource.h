#pragma once
// Where the running-unit editor's 读文件 takes units from: the unit list of an aggregation task
// (its PARA\YXDW.QVH) or a block file. A unit list or a block of running units (kind 11) gives
// names and codes; a block of another kind the system writes (0 among them) gives, as names,
// the text at its text position cut to 40 bytes, and no codes.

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
// when it is there but did not read ("读文件错!") or is damaged ("文件已损坏": its header refused,
// a block of a kind the system does not write among them); nullopt with the limit's message
// when it holds more than 1000 records.
std::optional<std::vector<RunningUnitRecord>> ReadUnitSource(const UnitSourceFile& source);

}  // namespace qv
