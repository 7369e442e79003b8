#pragma once
// The running units of the current aggregation task: PARA\YXDW.QVH, a plain record file ("V1.0",
// type code 10, 52-byte RunningUnitRecords, no header user integer used). Unit n is record n;
// that number is the unit's identity in every value file and picker, so the list is kept in its
// stored order. An absent file means no units. The file is small (at most 1000 units) and is
// always read and rewritten whole.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/blocks/ItemRecords.h"

namespace qv {

inline constexpr int kMaxRunningUnits = 1000;

enum class [[nodiscard]] UnitFileState {
    Missing,  // no file: no units
    Read,
    Refused,  // not a record file, not 52-byte records, more than kMaxRunningUnits, or unreadable
};

struct [[nodiscard]] RunningUnitList {
    UnitFileState State = UnitFileState::Missing;
    std::vector<RunningUnitRecord> Units;
    bool Damaged = false;  // Refused for damage, not for a read that failed
};

// What a list that was refused is, for its message: "(<path>)文件已损坏" when damaged,
// "<path>读文件错!" for a read that failed.
std::string UnitListFaultText(const RunningUnitList& list, std::string_view winPath);

// Reads `folder`\YXDW.QVH whole (shared reading). Texts without a terminator end at their field.
RunningUnitList ReadRunningUnitFile(std::string_view folder);
// The same for a list in another file (a unit list of another task, a unit block).
RunningUnitList ReadRunningUnitList(std::string_view name, std::string_view folder);

// Writes the units as `folder`\YXDW.QVH through a work file; false (the old file kept) when any
// step failed. `heldFd`: the run's hold of the file since it read it (WorkCopies::HoldOf), which
// the commit takes as the run's own.
bool WriteRunningUnitFile(std::string_view folder, const std::vector<RunningUnitRecord>& units, int heldFd = -1);

// Removes `folder`\YXDW.QVH (an empty list); false when it is still there.
bool RemoveRunningUnitFile(std::string_view folder);

// The name as lists show it: the text before the first "[" (the rest is a remark).
std::string UnitListName(std::string_view name);

}  // namespace qv
