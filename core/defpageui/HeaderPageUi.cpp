/*
 * Connects the column and row header pages to the definition grid, the source dialog and the block
 * file writer. The public functions are thin: templates shared by both page types do the work, and
 * the item kind passed along tells columns from rows. The overloads for FH_HBT and FH_ZBT go the
 * same way as the general column and row functions.
 */
#include "core/defpageui/HeaderPageUi.h"

#include <memory>

#include "controls/lists/ParaEditGrid.h"
#include "core/blocks/BlockFile.h"
#include "core/blocks/ItemKind.h"
#include "core/blocks/SourceTasks.h"
#include "core/defpages/FH_HBT.h"
#include "core/defpages/FH_ZBT.h"
#include "core/defpageui/GridCells.h"
#include "core/sources/TDataSour.h"
#include "core/sources/WriteTempBlockFile.h"
#include "platform/ui/TForm.h"

namespace qv {

namespace {

// The callback runs the dialog on the grid and count that CopyPageFromSource hands it, and returns
// the dialog's result to it.
template <class Page>
bool CopyFromSource(Page& page, int itemKind, int startKind = 0) {
    return CopyPageFromSource(page, [&](ParaEditGrid& grid, int count) {
        return ui::NewForm<TDataSour>()->CopyFromSource(page.Kind(), itemKind, true, &grid, count, startKind);
    });
}

// A header not begun yet is most often taken from a base table's.
template <class Page>
int StartKindOf(const Page& page) {
    // A page with no items starts at the base tables; one that has items passes 0, the same as the
    // plain copy.
    return page.Count() == 0 ? kSourceBaseTables : 0;
}

template <class Page>
int WriteBlock(Page& page) {
    // The block file is written only after the save returned 1; otherwise the result is 0 and no
    // file is begun.
    return page.Save(true) == 1 ? WriteTempBlockFile(kRecordBlockExtension) : 0;
}

}  // namespace

void ShowInGrid(ColumnHeaderPage& page, int pixelsPerInch, ParaEditGrid& grid) {
    ShowPageInGrid(page, pixelsPerInch, grid);
    // A key the page turns down is set to 0 so that it is not typed. The handler holds the page by
    // reference, so the page must live as long as the handler stays on the grid.
    grid.OnKeyPress = [&page](char& key) {
        if (!page.FilterAttributeKey(key)) key = 0;
    };
}

void ShowInGrid(RowHeaderPage& page, int pixelsPerInch, ParaEditGrid& grid) { ShowPageInGrid(page, pixelsPerInch, grid); }

bool ColumnsFromSource(ColumnHeaderPage& page) { return CopyFromSource(page, kItemColumns); }
bool RowsFromSource(RowHeaderPage& page) { return CopyFromSource(page, kItemRows); }
// Unlike ColumnsFromSource, the start kind here depends on whether the page already has items.
bool NewColumnsFromSource(ColumnHeaderPage& page) { return CopyFromSource(page, kItemColumns, StartKindOf(page)); }
bool NewRowsFromSource(RowHeaderPage& page) { return CopyFromSource(page, kItemRows, StartKindOf(page)); }

bool GetFromSource(FH_HBT& page) { return ColumnsFromSource(page); }
bool GetFromSource(FH_ZBT& page) { return RowsFromSource(page); }

int WriteTempFile(FH_HBT& page) { return WriteBlock(page); }
int WriteTempFile(FH_ZBT& page) { return WriteBlock(page); }

}  // namespace qv
