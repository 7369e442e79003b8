#pragma once
// The table manager's edit tab opens the fixed-table editor for an X table and the outside-data
// block editor for the row after the last running unit through these entries.

namespace qv::sumbrant {

// Fills the manager's fixed-table entries (TableEditors().Fixed and .OutsideData).
void RegisterFixedEditors();

}  // namespace qv::sumbrant
