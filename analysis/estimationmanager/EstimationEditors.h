#pragma once
// The editors of estimation results, by the table's shape: fixed tables (types X, L, H, U, V),
// floating rows (F) and floating columns (C). The manager's 报表编辑 calls the entry of the
// table's type with kind 30, the table number and the chosen result name; the editors fill
// their entries when they are linked in. An entry left empty keeps 开始 off for that type.

#include <functional>
#include <string>

namespace orvenda {

struct EstimationEditorEntries {
    using Entry = std::function<void(int kind, int table, const std::string& resultName)>;
    Entry EditFixed;            // TCSBBJ::EditTable
    Entry EditFloatingRows;     // TCSFBJ::EditTable
    Entry EditFloatingColumns;  // TCSCBJ::EditTable
};

// The one table of entries.
EstimationEditorEntries& EstimationEditors();

// The entry for a table of type letter `type` (C, F, else fixed); it may be empty.
const EstimationEditorEntries::Entry& EstimationEditorFor(char type);

}  // namespace orvenda
