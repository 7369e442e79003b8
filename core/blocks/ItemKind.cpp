/*
 * Gives the record length of an item kind and the place of the text in it, against which
 * ReadSourceItems checks a source before its records are decoded.
 */
#include "core/blocks/ItemKind.h"

#include "core/layout/PrintLayoutItem.h"
#include "core/blocks/ItemRecords.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/HeaderItems.h"

namespace qv {

int ItemRecordLength(int itemKind) {
    switch (itemKind) {
    case kItemColumns: return kHeaderColumnItemLength;
    case kItemRows: return kHeaderRowItemLength;
    case kItemTotalRows: return kTotalRowItemLength;
    case kItemRunningUnits: return kRunningUnitRecordLength;
    case kItemCodeFields: return kCodeStructureLength;
    case kItemCodeMeanings: return kCodeMeaningLength;
    case kItemCodePrintLayout:
    case kItemUnitSheetLayout: return kPrintLayoutItemLength;
    // A length of 0 lets records of unknown kinds pass that check.
    default: return 0;
    }
}

// A meaning's text follows its code, and positions count from 1, hence the + 1.
int ItemTextPosition(int itemKind) { return itemKind == kItemCodeMeanings ? CodeMeaningRecord::kCodeWidth + 1 : 1; }

}  // namespace qv
