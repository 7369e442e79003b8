#include "aggregation/core/pageui/AggHeaderPageUi.h"

#include "aggregation/core/pages/HZ_HBT.h"
#include "aggregation/core/pages/HZ_ZBT.h"
#include "aggregation/core/unitforms/WriteAggTempBlockFile.h"
#include "controls/lists/ParaEditGrid.h"
#include "core/blocks/BlockFile.h"
#include "core/defpageui/HeaderPageUi.h"

namespace qv {

namespace {

template <class Page>
int WriteAggBlock(Page& page) {
    return page.Save(true) == 1 ? sumbrant::WriteAggTempBlockFile(kRecordBlockExtension) : 0;
}

}  // namespace

void ShowInGrid(HZ_HBT& page, int pixelsPerInch, ParaEditGrid& grid) {
    ShowPageInGrid(page, pixelsPerInch, grid);
    grid.OnKeyPress = [&page](char& key) {
        if (!page.FilterAttributeKey(key)) key = 0;
    };
}

void ShowInGrid(HZ_ZBT& page, int pixelsPerInch, ParaEditGrid& grid) { ShowPageInGrid(page, pixelsPerInch, grid); }

int WriteTempFile(HZ_HBT& page) { return WriteAggBlock(page); }
int WriteTempFile(HZ_ZBT& page) { return WriteAggBlock(page); }

}  // namespace qv
