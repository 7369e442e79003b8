#pragma once
// What the items of a definition list are: the kind a page edits (the target of a copy) and the
// kind a source holds. Each kind has its record length and the byte where an item's text begins.

namespace qv {

enum ItemKind : int {
    kItemNone = -1,             // a block of an unknown kind: only its texts travel
    kItemColumns = 0,           // HeaderColumnItem, 48 bytes
    kItemRows = 1,              // HeaderRowItem, 71 bytes
    kItemTotalRows = 2,         // TotalRowItem, 244 bytes
    kItemRunningUnits = 42,     // RunningUnitRecord, 52 bytes (a source only)
    kItemCodeFields = 70,       // CodeStructureRecord, 56 bytes
    kItemCodeMeanings = 71,     // CodeMeaningRecord, 40 bytes, text at byte 10
    kItemCodePrintLayout = 72,  // PrintLayoutItem, 57 bytes (DMJG.PRN)
    kItemUnitSheetLayout = 74,  // PrintLayoutItem, 57 bytes (DHDM.PRN)
};

// The record length of the kind's items; 0 for kItemNone and unknown kinds.
int ItemRecordLength(int itemKind);
// The 1-based byte where an item's text begins (10 for code meanings, else 1).
int ItemTextPosition(int itemKind);

}  // namespace qv
