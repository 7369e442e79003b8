/*
 * Moves header items between a page's grid, the parameter source dialog and block files. Two
 * templates do the work for column and row pages alike, and the overloads below only choose the
 * page type and which header the dialog offers.
 */
#include "aggregation/core/pageui/AggHeaderPageUi.h"

#include "aggregation/core/pages/HZ_HBT.h"
#include "aggregation/core/pages/HZ_ZBT.h"
#include "aggregation/core/sources/TReadHZbt.h"
#include "aggregation/core/unitforms/WriteAggTempBlockFile.h"
#include "controls/lists/ParaEditGrid.h"
#include "core/blocks/BlockFile.h"
#include "core/defpageui/HeaderPageUi.h"
#include "platform/ui/TForm.h"

namespace qv {

namespace {

// `header` 0 for the horizontal page, 1 for the vertical one: the dialog offers that header of
// each source table.
template <class Page>
bool CopyAggHeaderFromSource(Page& page, int header) {
    return CopyPageFromSource(page, [&](ParaEditGrid& grid, int count) {
        return ui::NewForm<sumbrant::TReadHZbt>()->CopyHeaderItems(page.Kind(), header, &grid, count);
    });
}

template <class Page>
int WriteAggBlock(Page& page) {
    // Only a Save result of 1 leads on to the block file. For any other result the prompt is never
    // reached and the caller gets 0.
    return page.Save(true) == 1 ? sumbrant::WriteAggTempBlockFile(kRecordBlockExtension) : 0;
}

}  // namespace

bool AggColumnsFromSource(ColumnHeaderPage& page) { return CopyAggHeaderFromSource(page, 0); }
bool AggRowsFromSource(RowHeaderPage& page) { return CopyAggHeaderFromSource(page, 1); }

bool GetFromSource(HZ_HBT& page) { return AggColumnsFromSource(page); }
bool GetFromSource(HZ_ZBT& page) { return AggRowsFromSource(page); }

int WriteTempFile(HZ_HBT& page) { return WriteAggBlock(page); }
int WriteTempFile(HZ_ZBT& page) { return WriteAggBlock(page); }

}  // namespace qv
